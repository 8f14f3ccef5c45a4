/*
 * Supplies QvPlanetGL with Uranus's catalogue entry, object name and surface image.
 */
#include "bodies/QvUranusGL.h"

QvUranusGL::QvUranusGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::uranus)
{
    setObjectName(QStringLiteral("Uranus"));
}

void QvUranusGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/uranus.jpg"));
}
