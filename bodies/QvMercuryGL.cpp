#include "bodies/QvMercuryGL.h"

QvMercuryGL::QvMercuryGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Mercury"));
    fSize          = 40.0f;
    iSlices        = 40;
    dAphelion      = 0.466697;
    dDistance      = 0.39;
    dEccentricity  = 0.20563;
    dMass          = 0.055;
    dObliquity     = 0.1;
    dOrbitalPeriod = 87.9691;
    dOrbitalSpeed  = 47.362;
    dPerihelion    = 0.307499;
    dRadius        = 2439.7;
    dSemiMajorAxis = 0.387098;
}

void QvMercuryGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/mercury.jpg"));
}
