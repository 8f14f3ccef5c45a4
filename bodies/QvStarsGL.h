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
    explicit QvStarsGL(QtSolar *parent);

    void draw() override;
    // The part of the view, in its pixels from the top left, that a window of its own covers:
    // nobody sees the sky there, and it is not drawn there. Empty for none.
    void setCovered(const QRect &rect);

private:
    QtSolar *pSolar; // the view whose eye the sky follows; not owned
    QRect covered;
};

#endif
