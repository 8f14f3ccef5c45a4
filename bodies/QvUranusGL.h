/*
 * Declares a body whose behaviour is all inherited from QvPlanetGL.
 */
#ifndef QVURANUSGL_H
#define QVURANUSGL_H

#include "bodies/QvPlanetGL.h"

// Uranus.
class QvUranusGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvUranusGL(QvScene *scene);
};

#endif
