#ifndef QTSOLAR2_H
#define QTSOLAR2_H

#include "render/QvOverlayGL.h"
#include "render/QvScene.h"

#include <QObject>
#include <QRect>

class QtSolar;

// The close-up view in the top-right corner: the featured body alone against the sky, circled
// slowly by its own camera, with the body's name across the top.
//
// A scene of its own, drawn by its view into a box of the view's frame, after the view's own
// scene, in the same context and the same swap. A window of its own would make a context of its
// own at the start and, on a driver whose swap waits for the display's refresh, wait once more
// every frame, leaving each window half the refresh at most; and Wine gives OpenGL in a child
// window nothing to draw on. Its view alone destroys it, while the view's context still exists:
// it has no QObject parent.
class QtSolar2 : public QObject, public QvScene
{
    Q_OBJECT

public:
    // Drawn in view's frame, with its context.
    explicit QtSolar2(QtSolar *view);

    void selectPlanet(const int &index);
    // The heading's band and font follow the solar-system view's layout, not this view's size.
    void setHeading(const int &height, const int &pointSize);

    // Where it is drawn in its view's frame [device pixels from the view's top left].
    QRect getBox() const;
    void setBox(const QRect &box);
    QSize getDeviceSize() const override;
    // A close-up that is not visible is not drawn, and its scene stands still.
    bool isVisible() const;
    void setVisible(const bool &visible);

    // One frame into its box, then one step of its scene: during a frame of its view, whose
    // context is current.
    void paint();

private slots:
    void forgetFrame();

private:
    void beginBox();
    void drawFrameAndHeading();

    QtSolar *pView;
    QRect box;
    bool bVisible;
    bool bInitialized; // its spheres and textures made in the view's context
    int iHeadingHeight;    // [device pixels]
    int iHeadingPointSize; // [points at 96 dpi]
    QvOverlayGL frame; // and the heading, naming the body
};

#endif
