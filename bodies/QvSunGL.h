#ifndef QVSUNGL_H
#define QVSUNGL_H

#include "bodies/QvPlanetGL.h"

// The Sun: fixed at the origin, spinning, and drawn unlit so that its texture shows at full
// brightness whatever the light.
class QvSunGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvSunGL(QvScene *scene);

    void draw() override;
};

#endif
