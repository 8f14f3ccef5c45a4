/*
 * Gives Mars its own Qt type, with no state or overrides beyond QvPlanetGL.
 */
#ifndef QVMARSGL_H
#define QVMARSGL_H

#include "bodies/QvPlanetGL.h"

// Mars.
class QvMarsGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvMarsGL(QvScene *scene);
};

#endif
