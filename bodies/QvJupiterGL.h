/*
 * Declares a planet that adds only its constructor to what QvPlanetGL provides.
 */
#ifndef QVJUPITERGL_H
#define QVJUPITERGL_H

#include "bodies/QvPlanetGL.h"

// Jupiter.
class QvJupiterGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvJupiterGL(QvScene *scene);
};

#endif
