/*
 * Builds Mars by binding its row and texture to the shared planet code.
 */
#include "bodies/QvMarsGL.h"

QvMarsGL::QvMarsGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::mars, QStringLiteral(":/texture/mars.jpg"))
{
    setObjectName(QStringLiteral("Mars"));
}
