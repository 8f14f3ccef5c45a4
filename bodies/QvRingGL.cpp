#include "bodies/QvRingGL.h"

#include "bodies/CirclePoints.h"
#include "bodies/TextureBinding.h"
#include "render/QvScene.h"

#include <QImage>
#include <QOpenGLTexture>
#include <QOpenGLWindow>
#include <qopengl.h>

namespace {
const float kInnerS = 0.0f;         // texture s on the inner edge
const float kOuterS = 1.0f;         // texture s on the outer edge
const float kDefaultInner = 1.0f;   // [scene units] until the owner sizes the ring
const float kDefaultOuter = 2.0f;
// Half a turn: s = 0 (the inner edge) then samples the image's right-hand column.
const Qt::Orientations kRingFlip = Qt::Horizontal | Qt::Vertical;
} // namespace

QvRingGL::QvRingGL(QvScene *scene)
    : fInnerRadius(kDefaultInner)
    , fOuterRadius(kDefaultOuter)
    , pWindow(scene->getWindow())
{
    vInner = circlePoints(fInnerRadius);
    vOuter = circlePoints(fOuterRadius);
}

QvRingGL::~QvRingGL()
{
    pWindow->makeCurrent();
    pTexture.reset();
}

void QvRingGL::setInnerRadius(const float &radius)
{
    fInnerRadius = radius;
    vInner = circlePoints(fInnerRadius);
}

void QvRingGL::setOuterRadius(const float &radius)
{
    fOuterRadius = radius;
    vOuter = circlePoints(fOuterRadius);
}

void QvRingGL::setTexture(const QImage &image)
{
    pTexture = QvTextureStore::fromImage(image, kRingFlip);
}

void QvRingGL::setTextureFile(const QString &path)
{
    pTexture = QvTextureStore::fromFile(path, kRingFlip);
}

void QvRingGL::draw()
{
    const TextureBinding binding(pTexture);
    drawStrip();
}

float QvRingGL::getInnerRadius() const { return fInnerRadius; }
float QvRingGL::getOuterRadius() const { return fOuterRadius; }
const QVector<QVector2D> &QvRingGL::getInner() const { return vInner; }
const QVector<QVector2D> &QvRingGL::getOuter() const { return vOuter; }
bool QvRingGL::hasTexture() const { return !pTexture.isNull(); }

void QvRingGL::drawStrip() const
{
    const int count = vInner.size();
    glBegin(GL_TRIANGLE_STRIP);
    // One pass more than there are points: the last pair repeats point 0 with t = 1, closing the
    // strip without a seam in the texture.
    for (int i = 0; i <= count; ++i) {
        const int k = i % count;
        const float t = float(i) / float(count);
        const QVector2D inner = vInner[k];
        const QVector2D outer = vOuter[k];
        // Radial normals in the ring's plane, not unit length: GL_NORMALIZE rescales them.
        glNormal3f(inner.x(), inner.y(), 0.0f);
        glTexCoord2f(kInnerS, t);
        glVertex2f(inner.x(), inner.y());
        glNormal3f(outer.x(), outer.y(), 0.0f);
        glTexCoord2f(kOuterS, t);
        glVertex2f(outer.x(), outer.y());
    }
    glEnd();
}
