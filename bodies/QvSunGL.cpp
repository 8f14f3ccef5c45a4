/*
 * Draws the Sun through QvPlanetGL::draw with lighting switched off around it.
 */
#include "bodies/QvSunGL.h"

#include <qopengl.h>

QvSunGL::QvSunGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::sun, QStringLiteral(":/texture/sun.jpg"))
{
    setObjectName(QStringLiteral("Sun"));
}

void QvSunGL::draw()
{
    glDisable(GL_LIGHTING);
    QvPlanetGL::draw();
    // Lighting ends up on, whatever it was before.
    glEnable(GL_LIGHTING);
}
