/*
 * Builds the Earth by passing its catalogue row and texture path to QvPlanetGL.
 */
#include "bodies/QvEarthGL.h"

QvEarthGL::QvEarthGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::earth, QStringLiteral(":/texture/earth.jpg"))
{
    // Runs after QvPlanetGL's constructor, so that constructor cannot read this name.
    setObjectName(QStringLiteral("Earth"));
}
