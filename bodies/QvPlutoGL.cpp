/*
 * Hands Pluto's catalogue row and image path to QvPlanetGL, which does the rest.
 */
#include "bodies/QvPlutoGL.h"

QvPlutoGL::QvPlutoGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::pluto, QStringLiteral(":/texture/pluto.jpg"))
{
    setObjectName(QStringLiteral("Pluto"));
}
