#include "bodies/QvStarsGL.h"

#include "render/QtSolar.h"

#include <QImage>
#include <qopengl.h>

QvStarsGL::QvStarsGL(QtSolar *parent)
    : QvPlanetGL(parent)
    , pSolar(parent)
{
    fSize      = 10.0f;
    iSlices    = 25;
    fSpinSpeed = 0.05f;
    bOrbit     = false;
    dRadius    = 10000.0;
}

void QvStarsGL::draw()
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    const QVector3D eye = pSolar->getEye();
    glPushMatrix();
    glTranslatef(eye.x(), eye.y(), eye.z());
    QvPlanetGL::draw();
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void QvStarsGL::loadTexture()
{
    setTexture(QImage(QStringLiteral(":/texture/starfield.png")));
}
