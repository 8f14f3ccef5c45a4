#include "bodies/QvMoonGL.h"

namespace {
// Display distance from the Earth [scene units]: 1000 x the true distance would put the Moon
// inside the Earth's sphere.
const float kOrbitRadius = 125.0f;
} // namespace

QvMoonGL::QvMoonGL(QvScene *scene, QvPlanetGL *planet)
    : QvSatelliteGL(scene, planet, BodyCatalogue::moon, QStringLiteral(":/texture/moon.jpg"))
{
    setObjectName(QStringLiteral("Moon"));
}

void QvMoonGL::loadTexture()
{
    setTextureFile(sTextureFile, kOrbitRadius);
}
