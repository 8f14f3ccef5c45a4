/*
 * Builds Mercury from its row; loadTexture comes later, with the context current.
 */
#include "bodies/QvMercuryGL.h"

QvMercuryGL::QvMercuryGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::mercury)
{
    setObjectName(QStringLiteral("Mercury"));
}

void QvMercuryGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/mercury.jpg"));
}
