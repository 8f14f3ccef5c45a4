/*
 * Venus differs from other plain bodies only in row, image and object name.
 */
#include "bodies/QvVenusGL.h"

QvVenusGL::QvVenusGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::venus, QStringLiteral(":/texture/venus.jpg"))
{
    setObjectName(QStringLiteral("Venus"));
}
