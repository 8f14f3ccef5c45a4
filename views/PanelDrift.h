#ifndef PANELDRIFT_H
#define PANELDRIFT_H

#include <QElapsedTimer>
#include <QPoint>
#include <QSize>

// How far the panels and the close-up stand off their places in the layout, all of them together.
// A picture that stands still all night burns its edges into an OLED screen: so after a view's
// first minute, which shows them at their places, they move a few pixels back and forth on both
// axes, one pixel at a time and one axis at a time, a step every several seconds, too slowly to be
// seen moving. Each axis goes at an even pace from one end to the other (a triangle, which dwells
// no longer at its ends than anywhere else, where a sine would), and no further than the room the
// layout leaves between the panels and the view's edges: moved alike, they never overlap, and none
// leaves the view.
class PanelDrift
{
public:
    // The drift's clock starts now, at the view's start. A test may start it later, at the
    // milliseconds that TELLORIN_DRIFT_START_MS gives: read once, for every view of the process.
    PanelDrift();

    // The offset now, for a view of that size [device pixels].
    QPoint offset(const QSize &view) const;
    // The offset elapsedMs into a view's life, for a view of that size [device pixels].
    static QPoint offsetAt(const qint64 &elapsedMs, const QSize &view);

private:
    QElapsedTimer clock;
};

#endif
