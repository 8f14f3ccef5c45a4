/*
 * Supplies Jupiter's figures and image; QvPlanetGL does the moving and drawing.
 */
#include "bodies/QvJupiterGL.h"

QvJupiterGL::QvJupiterGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::jupiter)
{
    setObjectName(QStringLiteral("Jupiter"));
}

void QvJupiterGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/jupiter.jpg"));
}
