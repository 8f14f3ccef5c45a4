#include "bodies/QvSunGL.h"

#include <qopengl.h>

QvSunGL::QvSunGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Sun"));
    fSize   = 220.0f;
    iSlices = 100;
    bOrbit  = false;
    // Printed as they stand: 333 is the mass in thousands of Earths, 1391000 km the diameter.
    dMass   = 333.0;
    dRadius = 1391000.0;
}

void QvSunGL::draw()
{
    glDisable(GL_LIGHTING);
    QvPlanetGL::draw();
    glEnable(GL_LIGHTING);
}

void QvSunGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/sun.jpg"));
}
