/*
 * Gives Mars its row and its texture, whose loading sizes the orbit.
 */
#include "bodies/QvMarsGL.h"

QvMarsGL::QvMarsGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::mars)
{
    setObjectName(QStringLiteral("Mars"));
}

void QvMarsGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/mars.jpg"));
}
