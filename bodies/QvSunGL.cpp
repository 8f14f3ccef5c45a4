/*
 * Draws the Sun unlit, at its texture's own brightness, through the base sphere.
 */
#include "bodies/QvSunGL.h"

#include <qopengl.h>

QvSunGL::QvSunGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::sun)
{
    setObjectName(QStringLiteral("Sun"));
}

void QvSunGL::draw()
{
    glDisable(GL_LIGHTING);
    QvPlanetGL::draw();
    // Lighting is left on, whatever it was before.
    glEnable(GL_LIGHTING);
}

void QvSunGL::loadTexture()
{
    setTextureFile(QStringLiteral(":/texture/sun.jpg"));
}
