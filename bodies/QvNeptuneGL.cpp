#include "bodies/QvNeptuneGL.h"

QvNeptuneGL::QvNeptuneGL(QtSolar *parent)
    : QvPlanetGL(parent, BodyCatalogue::neptune, QStringLiteral(":/texture/neptune.jpg"))
{
    setObjectName(QStringLiteral("Neptune"));
}
