#ifndef QVPLUTOGL_H
#define QVPLUTOGL_H

#include "bodies/QvPlanetGL.h"

// Pluto, the one body whose orbit is tilted out of the common plane; its drawn path carries the
// same tilt.
class QvPlutoGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvPlutoGL(QvScene *scene);
};

#endif
