#ifndef QVMOONGL_H
#define QVMOONGL_H

#include "bodies/QvSatelliteGL.h"

// The Moon, circling the Earth on a slightly tilted orbit.
class QvMoonGL : public QvSatelliteGL
{
    Q_OBJECT

public:
    QvMoonGL(QvScene *scene, QvPlanetGL *planet);

    void loadTexture() override;
};

#endif
