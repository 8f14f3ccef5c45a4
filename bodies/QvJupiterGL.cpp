/*
 * Builds Jupiter from its catalogue row, whose display radius of 160 is the largest among the
 * planets.
 */
#include "bodies/QvJupiterGL.h"

QvJupiterGL::QvJupiterGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::jupiter, QStringLiteral(":/texture/jupiter.jpg"))
{
    setObjectName(QStringLiteral("Jupiter"));
}
