#ifndef QTSOLAR2_H
#define QTSOLAR2_H

#include "render/QtSolar.h"
#include "render/QvOverlayGL.h"

// The close-up view in the top-right corner: the featured body alone against the sky, circled
// slowly by its own camera, with the body's name across the top.
class QtSolar2 : public QtSolar
{
    Q_OBJECT

public:
    explicit QtSolar2(QWindow *parent);

    void selectPlanet(const int &index);
    // The heading's band and font follow the solar-system view's layout, not this view's size.
    void setHeading(const int &height, const int &pointSize);

protected:
    void paintGL() override;

private slots:
    void forgetFrame();

private:
    void drawFrameAndHeading();

    int iHeadingHeight;    // [device pixels]
    int iHeadingPointSize; // [points at 96 dpi]
    // The frame and the heading as last painted, painted again when the body or the size changes.
    QvOverlayGL frame;
    int iFramePlanet; // the body named on frame
};

#endif
