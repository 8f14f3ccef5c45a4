/*
 * Declares Mercury as a QvPlanetGL whose figures come from the constructor, not from overrides.
 */
#ifndef QVMERCURYGL_H
#define QVMERCURYGL_H

#include "bodies/QvPlanetGL.h"

// Mercury.
class QvMercuryGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvMercuryGL(QvScene *scene);
};

#endif
