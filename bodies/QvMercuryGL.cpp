/*
 * Builds Mercury from its row, whose 87.9691-day period is the shortest among the planets.
 */
#include "bodies/QvMercuryGL.h"

QvMercuryGL::QvMercuryGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::mercury, QStringLiteral(":/texture/mercury.jpg"))
{
    setObjectName(QStringLiteral("Mercury"));
}
