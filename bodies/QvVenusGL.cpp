#include "bodies/QvVenusGL.h"

QvVenusGL::QvVenusGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::venus, QStringLiteral(":/texture/venus.jpg"))
{
    setObjectName(QStringLiteral("Venus"));
}
