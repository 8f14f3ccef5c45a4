/*
 * Uranus is QvPlanetGL given its own catalogue row and image path.
 */
#include "bodies/QvUranusGL.h"

QvUranusGL::QvUranusGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::uranus, QStringLiteral(":/texture/uranus.jpg"))
{
    setObjectName(QStringLiteral("Uranus"));
}
