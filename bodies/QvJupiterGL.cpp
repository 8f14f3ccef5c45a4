#include "bodies/QvJupiterGL.h"

QvJupiterGL::QvJupiterGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Jupiter"));
    fSize          = 160.0f;
    iSlices        = 80;
    dAphelion      = 5.4588;
    dDistance      = 5.2;
    dEccentricity  = 0.0489;
    dMass          = 317.8;
    dObliquity     = 3.0;
    dOrbitalPeriod = 4332.59;
    dOrbitalSpeed  = 13.07;
    dPerihelion    = 4.9501;
    dRadius        = 71492.0;
    dSemiMajorAxis = 5.2044;
}

void QvJupiterGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/jupiter.jpg"));
}
