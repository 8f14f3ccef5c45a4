/*
 * Adds a constructor to QvPlanetGL and overrides none of its methods.
 */
#ifndef QVVENUSGL_H
#define QVVENUSGL_H

#include "bodies/QvPlanetGL.h"

// Venus.
class QvVenusGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvVenusGL(QvScene *scene);
};

#endif
