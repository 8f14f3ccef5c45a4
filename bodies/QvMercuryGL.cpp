#include "bodies/QvMercuryGL.h"

QvMercuryGL::QvMercuryGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::mercury, QStringLiteral(":/texture/mercury.jpg"))
{
    setObjectName(QStringLiteral("Mercury"));
}
