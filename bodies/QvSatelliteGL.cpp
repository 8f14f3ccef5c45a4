/*
 * Carries a body round another by adding its own orbit offset to that body's current position.
 */
#include "bodies/QvSatelliteGL.h"

#include "bodies/QvOrbitGL.h"

// The base constructor places it at the origin; the first updatePosition moves it to its planet.
QvSatelliteGL::QvSatelliteGL(QvScene *scene, QvPlanetGL *planet, const BodyCatalogue::Row &row,
                             const QString &textureFile)
    : QvPlanetGL(scene, row, textureFile)
    , pPlanet(planet)
{
    setObjectName(QStringLiteral("Satellite"));
}

void QvSatelliteGL::updatePosition()
{
    const QVector3D center = pPlanet->getPosition();
    // The drawn path follows the planet too, or the satellite would leave its line.
    pOrbit->setCenter(center);
    vPosition = center + orbitOffset();
}

QvPlanetGL *QvSatelliteGL::getPlanet() const { return pPlanet; }
