/*
 * Sets up a planet from the catalogue's Venus entry, its image a Qt resource.
 */
#include "bodies/QvVenusGL.h"

QvVenusGL::QvVenusGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::venus)
{
    setObjectName(QStringLiteral("Venus"));
}

void QvVenusGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/venus.jpg"));
}
