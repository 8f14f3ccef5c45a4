#include "render/QtSolar.h"

#include "render/QvMaterial.h"

#include <QTime>
#include <QTimer>
#include <qopengl.h>
#include <algorithm>
#include <cstdlib>

#ifndef GL_POINT_SPRITE
#define GL_POINT_SPRITE 0x8861 // OpenGL 2.0; Windows' gl.h stops at 1.1
#endif

namespace {
const int kFrameIntervalMs = 40; // 25 frames a second at most
const double kNearPlane = 0.1;   // half-width of the frustum at the near plane: 90 degrees across
const double kFarPlane = 1e10;
} // namespace

QtSolar::QtSolar(QWidget *parent)
    : QOpenGLWidget(parent)
    , pMaterial(nullptr)
    , dOpacity(0.6)
    , iPlanet(3)
    , iFrame(0)
{
    // Bodies draw their starting orbit angles from rand(); views built within the same
    // millisecond start alike.
    std::srand(unsigned(QTime::currentTime().msec()));

    pMaterial = new QvMaterial(this);
    pMaterial->select(-1);

    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, QOverload<>::of(&QtSolar::update));
    timer->start(kFrameIntervalMs);
}

QtSolar::~QtSolar()
{
    delete pMaterial;
}

QSize QtSolar::minimumSizeHint() const
{
    return QSize(2 * logicalDpiX(), logicalDpiY());
}

QSize QtSolar::sizeHint() const
{
    const QSize minimum = minimumSizeHint();
    return QSize(qRound(minimum.width() * 2.0), qRound(minimum.height() * 2.0));
}

QVector3D QtSolar::getEye() const
{
    return camera.getTarget() + camera.getDistance() * camera.getBack();
}

void QtSolar::loadProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A view of zero width would divide by zero; one pixel keeps the frustum finite.
    const double t = (kNearPlane * height()) / std::max(width(), 1);
    glFrustum(-kNearPlane, kNearPlane, -t, t, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void QtSolar::loadView()
{
    const QVector3D back = camera.getBack();
    const QVector3D right = camera.getRight();
    const QVector3D up = camera.getUp();
    const GLfloat matrix[16] = {
        right.x(), up.x(), back.x(), 0.0f,
        right.y(), up.y(), back.y(), 0.0f,
        right.z(), up.z(), back.z(), 0.0f,
        0.0f,      0.0f,   0.0f,     1.0f,
    };
    glMultMatrixf(matrix);
    const QVector3D eye = getEye();
    glTranslatef(-eye.x(), -eye.y(), -eye.z());
}

const QvCamera &QtSolar::getCamera() const { return camera; }
int QtSolar::getFrame() const { return iFrame; }
int QtSolar::getPlanetIndex() const { return iPlanet; }


void QtSolar::initializeGL()
{
    const GLenum capabilities[] = {GL_DEPTH_TEST, GL_LIGHT0, GL_LIGHTING, GL_LINE_SMOOTH,
                                   GL_POINT_SPRITE, GL_POLYGON_SMOOTH, GL_NORMALIZE, GL_TEXTURE_2D};
    for (GLenum capability : capabilities)
        glEnable(capability);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    pMaterial->apply();
}

void QtSolar::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
}

void QtSolar::paintGL()
{
    QOpenGLWidget::paintGL();
    ++iFrame;
}
