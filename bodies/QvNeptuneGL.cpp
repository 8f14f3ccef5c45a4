/*
 * Sets up Neptune from its row, replacing the base's object name.
 */
#include "bodies/QvNeptuneGL.h"

QvNeptuneGL::QvNeptuneGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::neptune)
{
    setObjectName(QStringLiteral("Neptune"));
}

void QvNeptuneGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/neptune.jpg"));
}
