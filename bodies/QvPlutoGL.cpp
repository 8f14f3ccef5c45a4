#include "bodies/QvPlutoGL.h"

QvPlutoGL::QvPlutoGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Pluto"));
    fSize          = 30.0f;
    iSlices        = 30;
    dAphelion      = 49.305;
    dDistance      = 39.48;
    dEccentricity  = 0.2488;
    dMass          = 0.00218;
    dObliquity     = 120.0;
    dOrbitalPeriod = 90560.0;
    dOrbitalSpeed  = 5.43;  // printed as it stands, the same as Neptune's
    dPerihelion    = 29.658;
    dRadius        = 1195.0;
    dSemiMajorAxis = 39.48; // printed as it stands, the same as the distance
    setInclination(17.0f);
}

void QvPlutoGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/pluto.jpg"));
}
