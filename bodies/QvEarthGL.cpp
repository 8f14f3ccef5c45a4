#include "bodies/QvEarthGL.h"

QvEarthGL::QvEarthGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::earth, QStringLiteral(":/texture/earth.jpg"))
{
    setObjectName(QStringLiteral("Earth"));
}
