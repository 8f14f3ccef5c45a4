#ifndef QVSTARSGL_H
#define QVSTARSGL_H

#include "bodies/QvPlanetGL.h"

// The star-field sky: a small sphere centred on the eye, drawn first, unlit and without depth
// testing, so that everything drawn after it covers it and it covers the whole background.
class QvStarsGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvStarsGL(QtSolar *parent);

    void draw() override;
    void loadTexture() override;

private:
    QtSolar *pSolar; // the view whose eye the sky follows; not owned
};

#endif
