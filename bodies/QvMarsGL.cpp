#include "bodies/QvMarsGL.h"

QvMarsGL::QvMarsGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::mars, QStringLiteral(":/texture/mars.jpg"))
{
    setObjectName(QStringLiteral("Mars"));
}
