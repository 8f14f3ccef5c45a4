#ifndef QVEARTHGL_H
#define QVEARTHGL_H

#include "bodies/QvPlanetGL.h"

// The Earth; the Moon circles it.
class QvEarthGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvEarthGL(QvScene *scene);
};

#endif
