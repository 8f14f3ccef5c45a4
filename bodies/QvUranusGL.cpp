#include "bodies/QvUranusGL.h"

QvUranusGL::QvUranusGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Uranus"));
    fSize          = 100.0f;
    iSlices        = 60;
    dAphelion      = 20.11;
    dDistance      = 19.2;
    dEccentricity  = 0.046381;
    dMass          = 14.536;
    dObliquity     = 98.0;
    dOrbitalPeriod = 30688.5;
    dOrbitalSpeed  = 6.8;
    dPerihelion    = 18.33;
    dRadius        = 25559.0;
    dSemiMajorAxis = 19.2184;
}

void QvUranusGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/uranus.jpg"));
}
