#ifndef QVSTARSGL_H
#define QVSTARSGL_H

#include "bodies/QvPlanetGL.h"

#include <QRect>

// The star-field sky: a small sphere centred on the eye, drawn first, unlit and without depth
// testing, so that everything drawn after it covers it and it covers the whole background.
class QvStarsGL : public QvPlanetGL
{
    Q_OBJECT

public:
    explicit QvStarsGL(QvScene *scene);

    void draw() override;
    // The part of the scene, in its pixels from the top left, that another scene is drawn over
    // (the close-up): nobody sees the sky there, and it is not drawn there. Empty for none.
    void setCovered(const QRect &rect);

private:
    QvScene *pScene; // the scene whose eye the sky follows; not owned
    QRect covered;
};

#endif
