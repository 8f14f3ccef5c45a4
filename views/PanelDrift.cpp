#include "views/PanelDrift.h"

#include "views/QtSolarLayout.h"

#include <QRect>
#include <QString>
#include <algorithm>
#include <climits>

namespace {
const qint64 kStillMs = 60000; // the first minute of a view shows the panels at their places
const int kAmplitude = 4;      // [px] at most either way from their places, on each axis

// One axis: a step of one pixel every stepMs, the first firstMs after the still minute. Across
// every 20 s from the minute on, up and down every 30 s from 15 s after it: never both at once.
struct Axis
{
    qint64 stepMs;
    qint64 firstMs;
};
const Axis kAcross = {20000, 0};
const Axis kUpDown = {30000, 15000};

qint64 stepsAt(const qint64 &elapsedMs, const Axis &axis)
{
    const qint64 since = elapsedMs - kStillMs - axis.firstMs;
    return since < 0 ? 0 : since / axis.stepMs + 1;
}

// 0 up to amplitude, down to -amplitude and back to 0, one step at a time.
int triangle(const qint64 &steps, const int &amplitude)
{
    if (amplitude <= 0)
        return 0;
    const int period = 4 * amplitude;
    const int phase = int(steps % period);
    if (phase <= amplitude)
        return phase;
    if (phase <= 3 * amplitude)
        return 2 * amplitude - phase;
    return phase - period;
}

// [px] Between the laid-out panels and close-up and the view's nearer edge, across and up and down.
QPoint room(const QSize &view)
{
    const QtSolarLayout layout(view);
    int across = INT_MAX;
    int upDown = INT_MAX;
    for (const QRect &place : {layout.title(), layout.info(), layout.time(), layout.closeUp()}) {
        across = std::min({across, place.left(), view.width() - 1 - place.right()});
        upDown = std::min({upDown, place.top(), view.height() - 1 - place.bottom()});
    }
    return QPoint(std::max(0, across), std::max(0, upDown));
}

qint64 startMs()
{
    static const qint64 start = std::max(0LL, qEnvironmentVariable("TELLORIN_DRIFT_START_MS").toLongLong());
    return start;
}
} // namespace

PanelDrift::PanelDrift()
{
    clock.start();
}

QPoint PanelDrift::offset(const QSize &view) const
{
    return offsetAt(startMs() + clock.elapsed(), view);
}

QPoint PanelDrift::offsetAt(const qint64 &elapsedMs, const QSize &view)
{
    const QPoint amplitude = room(view);
    return QPoint(triangle(stepsAt(elapsedMs, kAcross), std::min(kAmplitude, amplitude.x())),
                  triangle(stepsAt(elapsedMs, kUpDown), std::min(kAmplitude, amplitude.y())));
}
