/*
 * Passes on Pluto's row, whose inclination tilts body and path alike.
 */
#include "bodies/QvPlutoGL.h"

QvPlutoGL::QvPlutoGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::pluto)
{
    setObjectName(QStringLiteral("Pluto"));
}

void QvPlutoGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/pluto.jpg"));
}
