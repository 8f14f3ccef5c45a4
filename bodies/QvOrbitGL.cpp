#include "bodies/QvOrbitGL.h"

#include "bodies/CirclePoints.h"

#include <qopengl.h>

namespace {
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

// Mirrored about x = y, the circle runs clockwise from +Y: the path is drawn the way the bodies
// travel, whose orbit angles fall with every step.
void QvOrbitGL::generatePoints()
{
    vPoints = circlePoints(fRadius);
    for (QVector2D &point : vPoints)
        point = QVector2D(point.y(), point.x());
}
