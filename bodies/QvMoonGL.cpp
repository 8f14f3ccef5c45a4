#include "bodies/QvMoonGL.h"

namespace {
// Display distance from the Earth [scene units]: 1000 x the true distance would put the Moon
// inside the Earth's sphere.
const float kOrbitRadius = 125.0f;
} // namespace

QvMoonGL::QvMoonGL(QtSolar *parent, QvPlanetGL *planet)
    : QvSatelliteGL(parent, planet)
{
    setObjectName(QStringLiteral("Moon"));
    fSize          = 10.0f;
    iSlices        = 10;
    dAphelion      = 0.002709932;
    dDistance      = 0.002673835;
    dEccentricity  = 0.0549;
    dMass          = 0.0123;
    dObliquity     = 0.0;
    dOrbitalPeriod = 27.321661;
    dOrbitalSpeed  = 1.022;
    dPerihelion    = 0.002423831;
    dRadius        = 1738.1;
    dSemiMajorAxis = 0.00257;
    setInclination(5.14f);
}

void QvMoonGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/moon.jpg"), kOrbitRadius);
}
