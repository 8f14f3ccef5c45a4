#include "bodies/QvEarthGL.h"

QvEarthGL::QvEarthGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Earth"));
    fSize          = 80.0f;
    iSlices        = 70;
    dAphelion      = 1.017;
    dDistance      = 1.0;
    dEccentricity  = 0.0167086;
    dMass          = 1.0;
    dObliquity     = 23.0;
    dOrbitalPeriod = 365.256363004;
    dOrbitalSpeed  = 29.78;
    dPerihelion    = 0.98327;
    dRadius        = 6378.1;
    dSemiMajorAxis = 1.0;
}

void QvEarthGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/earth.jpg"));
}
