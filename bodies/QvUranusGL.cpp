#include "bodies/QvUranusGL.h"

QvUranusGL::QvUranusGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::uranus, QStringLiteral(":/texture/uranus.jpg"))
{
    setObjectName(QStringLiteral("Uranus"));
}
