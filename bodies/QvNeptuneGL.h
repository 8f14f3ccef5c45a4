/*
 * A body that adds only its constructor to QvPlanetGL, inheriting drawing and motion.
 */
#ifndef QVNEPTUNEGL_H
#define QVNEPTUNEGL_H

#include "bodies/QvPlanetGL.h"

// Neptune.
class QvNeptuneGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvNeptuneGL(QvScene *scene);
};

#endif
