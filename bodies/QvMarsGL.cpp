#include "bodies/QvMarsGL.h"

QvMarsGL::QvMarsGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Mars"));
    fSize          = 50.0f;
    iSlices        = 50;
    dAphelion      = 1.666;
    dDistance      = 1.52;
    dEccentricity  = 0.0934;
    dMass          = 0.107;
    dObliquity     = 25.0;
    dOrbitalPeriod = 686.971;
    dOrbitalSpeed  = 24.007;
    dPerihelion    = 1.382;
    dRadius        = 3396.2;
    dSemiMajorAxis = 1.523679;
}

void QvMarsGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/mars.jpg"));
}
