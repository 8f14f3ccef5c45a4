#include "render/QvScene.h"

#include "bodies/QvEarthGL.h"
#include "bodies/QvJupiterGL.h"
#include "bodies/QvMarsGL.h"
#include "bodies/QvMercuryGL.h"
#include "bodies/QvMoonGL.h"
#include "bodies/QvNeptuneGL.h"
#include "bodies/QvPlutoGL.h"
#include "bodies/QvSaturnGL.h"
#include "bodies/QvStarsGL.h"
#include "bodies/QvSunGL.h"
#include "bodies/QvUranusGL.h"
#include "bodies/QvVenusGL.h"
#include "render/QvMaterial.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QTime>
#include <qdrawutil.h>
#include <algorithm>
#include <cstdlib>

namespace {
const int kEarth = QvScene::kSun + 3; // roster position, third after the Sun: the first featured body, and the Moon's
const int kPanelDotsPerMeter = 3780; // 96 dpi, the text size of a desktop at 100 %
const double kPanelOpacity = 0.6;    // the panels let the scene show through them
const GLfloat kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

QvScene::QvScene(QOpenGLWindow *window)
    : dOpacity(kPanelOpacity)
    , iPlanet(kEarth)
    , iFrame(0)
    , pWindow(window)
{
    std::copy(std::begin(kIdentity), std::end(kIdentity), fPreviousView);
    // Bodies draw their starting orbit angles from rand(); scenes built within the same
    // millisecond start alike.
    std::srand(unsigned(QTime::currentTime().msec()));

    pMaterial.reset(new QvMaterial(window));
    pMaterial->select(-1);

    // Every body draws its starting orbit angle from rand() as it is built, in this order.
    pStars.reset(new QvStarsGL(this));
    vPlanets = {
        QSharedPointer<QvPlanetGL>(new QvSunGL(this)), // at kSun
        QSharedPointer<QvPlanetGL>(new QvMercuryGL(this)),
        QSharedPointer<QvPlanetGL>(new QvVenusGL(this)),
        QSharedPointer<QvPlanetGL>(new QvEarthGL(this)),
        QSharedPointer<QvPlanetGL>(new QvMarsGL(this)),
        QSharedPointer<QvPlanetGL>(new QvJupiterGL(this)),
        QSharedPointer<QvPlanetGL>(new QvSaturnGL(this)),
        QSharedPointer<QvPlanetGL>(new QvUranusGL(this)),
        QSharedPointer<QvPlanetGL>(new QvNeptuneGL(this)),
        QSharedPointer<QvPlanetGL>(new QvPlutoGL(this)),
    };
    pMoon.reset(new QvMoonGL(this, vPlanets.at(kEarth).data()));
}

QvScene::~QvScene() = default;

QOpenGLWindow *QvScene::getWindow() const { return pWindow; }

QvProjection QvScene::getProjection() const
{
    return QvProjection::acrossRightAngle(getDeviceSize());
}

QVector3D QvScene::getEye() const
{
    return camera.getTarget() + camera.getDistance() * camera.getBack();
}

// The light is placed before this frame's matrices, so it sits where the previous frame saw
// the Sun.
void QvScene::beginFrame()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(fPreviousView);
    const GLfloat sun[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    loadProjection();
    loadView();
    glGetFloatv(GL_MODELVIEW_MATRIX, fPreviousView);
}

void QvScene::beginOverlay()
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_SMOOTH); // it would soften the panels' straight edges
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The window stays opaque where a panel lies over it, under a compositing manager too.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const QSize pixels = getDeviceSize();
    glOrtho(0.0, pixels.width(), pixels.height(), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void QvScene::endOverlay()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void QvScene::loadProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    getProjection().load();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void QvScene::loadView()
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

const QvCamera &QvScene::getCamera() const { return camera; }
int QvScene::getFrame() const { return iFrame; }
int QvScene::getPlanetIndex() const { return iPlanet; }
QvStarsGL *QvScene::getStars() const { return pStars.get(); }
QvMoonGL *QvScene::getMoon() const { return pMoon.get(); }
const QVector<QSharedPointer<QvPlanetGL>> &QvScene::getPlanets() const { return vPlanets; }

void QvScene::initializeScene()
{
    pMaterial->apply();
    // Recording the spheres takes a third of the first frame's own work: done here, it overlaps
    // the reading of the images that the textures below wait for.
    for (const QSharedPointer<QvPlanetGL> &planet : qAsConst(vPlanets))
        planet->recordSphere();
    pMoon->recordSphere();
    pStars->recordSphere();
    // The sky's image takes by far the longest to read: asked for last, it is still being read
    // (see QvTextureStore::prefetch) while the bodies' textures are made.
    for (const QSharedPointer<QvPlanetGL> &planet : qAsConst(vPlanets))
        planet->loadTexture();
    pMoon->loadTexture();
    pStars->loadTexture();
}

QStringList QvScene::textureFiles() const
{
    QStringList files;
    for (const QSharedPointer<QvPlanetGL> &planet : qAsConst(vPlanets))
        files << planet->getTextureFiles();
    return files << pMoon->getTextureFiles() << pStars->getTextureFiles();
}

void QvScene::drawPanel(QPainter *painter, const QRect &rect, const QBrush *fill) const
{
    qDrawShadeRect(painter, rect, QGuiApplication::palette(), false, 1, 1, fill);
}

void QvScene::drawFrame(QPainter *painter, const QRect &rect) const
{
    const QPalette colours = QGuiApplication::palette();
    painter->setPen(colours.mid().color());
    // A two-pixel diagonal closes the bottom-left corner of the shading.
    painter->drawLine(rect.left(), rect.bottom(), rect.left() + 1, rect.bottom() - 1);
    qDrawShadeRect(painter, rect, colours, false, 1, 1, nullptr);
}

void QvScene::drawInfoBackground(QImage &image) const
{
    if (image.isNull())
        return;
    const QRect r = image.rect();
    QLinearGradient gradient(0, r.top(), 0, r.bottom());
    gradient.setColorAt(0.0, Qt::darkBlue);
    gradient.setColorAt(1.0, Qt::darkGreen);
    const QBrush fill(gradient);
    QPainter painter(&image);
    drawPanel(&painter, r, &fill);
}

void QvScene::drawBanner(QImage &image, const QString &text) const
{
    if (image.isNull())
        return;
    const QRect r = image.rect();
    QLinearGradient gradient(r.left(), 0, r.right(), 0);
    gradient.setColorAt(0.0, Qt::darkBlue);
    gradient.setColorAt(0.5, Qt::darkGreen);
    gradient.setColorAt(1.0, Qt::darkBlue);
    const QBrush fill(gradient);
    QPainter painter(&image);
    drawPanel(&painter, r, &fill);

    painter.setPen(Qt::white);
    QFont font = panelFont();
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    font.setPointSize(std::max(1, image.height() / 2));
    painter.setFont(font);
    // Long day and month names would run past both ends of the time banner: shrink to fit. The
    // font is drawn at whole pixels, which may come out a little wider than the size asked for,
    // so the text is measured again until it fits.
    const int room = r.width() - r.height() / 2;
    int advance = painter.fontMetrics().horizontalAdvance(text);
    while (room > 0 && advance > room && font.pointSizeF() > 1.0) {
        const qreal shrunk = std::min(font.pointSizeF() * room / advance, font.pointSizeF() - 0.5);
        font.setPointSizeF(std::max(1.0, shrunk));
        painter.setFont(font);
        advance = painter.fontMetrics().horizontalAdvance(text);
    }
    painter.drawText(r, Qt::AlignCenter, text);
}

void QvScene::drawHeading(QPainter *painter, const QRect &band, const int &pointSize,
                          const QString &name) const
{
    painter->setPen(Qt::white);
    QFont font = panelFont();
    font.setWeight(QFont::Bold);
    font.setPointSize(pointSize);
    painter->setFont(font);
    painter->drawText(band, Qt::AlignCenter, name);
}

QFont QvScene::panelFont()
{
    QFont font = QGuiApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QImage QvScene::newPanelImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kPanelDotsPerMeter);
    image.setDotsPerMeterY(kPanelDotsPerMeter);
    return image;
}
