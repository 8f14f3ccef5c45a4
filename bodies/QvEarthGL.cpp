/*
 * Binds the shared planet behaviour to the Earth's row, name and texture.
 */
#include "bodies/QvEarthGL.h"

QvEarthGL::QvEarthGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::earth)
{
    setObjectName(QStringLiteral("Earth"));
}

void QvEarthGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/earth.jpg"));
}
