#include "bodies/QvPlutoGL.h"

QvPlutoGL::QvPlutoGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::pluto, QStringLiteral(":/texture/pluto.jpg"))
{
    setObjectName(QStringLiteral("Pluto"));
}
