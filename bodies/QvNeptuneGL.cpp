#include "bodies/QvNeptuneGL.h"

QvNeptuneGL::QvNeptuneGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Neptune"));
    fSize          = 100.0f;
    iSlices        = 50;
    dAphelion      = 30.33;
    dDistance      = 30.05;
    dEccentricity  = 0.009456;
    dMass          = 17.147;
    dObliquity     = 30.0;
    dOrbitalPeriod = 60182.0;
    dOrbitalSpeed  = 5.43;
    dPerihelion    = 29.81;
    dRadius        = 24764.0;
    dSemiMajorAxis = 30.110387;
}

void QvNeptuneGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/neptune.jpg"));
}
