#include "bodies/QvOrbitGL.h"

#include "render/Pi.h"

#include <qopengl.h>
#include <cmath>

namespace {
const int kPointCount = 90;          // 4 degrees apart
const float kDimGreen = 0.1f;        // paths of bodies that are not featured
const float kHighlightGreen = 1.0f;  // the featured body's path
} // namespace

QvOrbitGL::QvOrbitGL(QObject *parent)
    : QObject(parent)
    , fRadius(1.0f)
    , fInclination(0.0f)
{
    generatePoints();
}

void QvOrbitGL::setRadius(const float &radius)
{
    fRadius = radius;
    generatePoints();
}

void QvOrbitGL::setInclination(const float &inclination)
{
    fInclination = inclination;
}

void QvOrbitGL::setCenter(const QVector3D &center)
{
    vCenter = center;
}

void QvOrbitGL::draw(const bool &highlighted)
{
    glPushMatrix();
    glTranslatef(vCenter.x(), vCenter.y(), vCenter.z());
    glPushMatrix();
    // The same tilt, axis and sense as the body's placement, so the body rides on its line.
    glRotatef(fInclination, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, highlighted ? kHighlightGreen : kDimGreen, 0.0f);
    glBegin(GL_LINE_LOOP);
    for (const QVector2D &point : qAsConst(vPoints))
        glVertex2f(point.x(), point.y());
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
    glPopMatrix();
}

float QvOrbitGL::getRadius() const { return fRadius; }
float QvOrbitGL::getInclination() const { return fInclination; }
QVector3D QvOrbitGL::getCenter() const { return vCenter; }
const QVector<QVector2D> &QvOrbitGL::getPoints() const { return vPoints; }

void QvOrbitGL::generatePoints()
{
    vPoints.resize(kPointCount);
    for (int i = 0; i < kPointCount; ++i) {
        const double theta = i * (2.0 * kPi) / kPointCount;
        vPoints[i] = QVector2D(float(fRadius * std::sin(theta)), float(fRadius * std::cos(theta)));
    }
}
