#include "bodies/QvVenusGL.h"

QvVenusGL::QvVenusGL(QtSolar *parent)
    : QvPlanetGL(parent)
{
    setObjectName(QStringLiteral("Venus"));
    fSize          = 70.0f;
    iSlices        = 50;
    dAphelion      = 0.728213;
    dDistance      = 0.72;
    dEccentricity  = 0.006772;
    dMass          = 0.815;
    dObliquity     = 177.0;
    dOrbitalPeriod = 224.701;
    dOrbitalSpeed  = 35.02;
    dPerihelion    = 0.71844;
    dRadius        = 6051.8;
    dSemiMajorAxis = 0.723332;
}

void QvVenusGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/venus.jpg"));
}
