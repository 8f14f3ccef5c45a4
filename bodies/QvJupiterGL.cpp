#include "bodies/QvJupiterGL.h"

QvJupiterGL::QvJupiterGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::jupiter, QStringLiteral(":/texture/jupiter.jpg"))
{
    setObjectName(QStringLiteral("Jupiter"));
}
