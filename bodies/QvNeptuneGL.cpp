/*
 * Builds Neptune from its row, whose zero inclination leaves the orbit untilted.
 */
#include "bodies/QvNeptuneGL.h"

QvNeptuneGL::QvNeptuneGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::neptune, QStringLiteral(":/texture/neptune.jpg"))
{
    setObjectName(QStringLiteral("Neptune"));
}
