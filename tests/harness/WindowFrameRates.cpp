/*
 * Counts the frames of other programs' windows from the DAMAGE events that reach an X connection
 * of its own. The boxes of these events are gathered per window into whole requests, and a request
 * that is large enough and no repeat adds a frame. measureWindowsOf finds a process's windows,
 * probes until all of them draw and then hands them to measure for the real count. The first error
 * stays set and makes later measurements return empty.
 */
#include "harness/WindowFrameRates.h"

#include "harness/XDisplay.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QRect>
#include <QVector>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <poll.h>

namespace {
const int kDrawingProbeMs = 500;
const int kSettleMs = 2000;

// One watched window's reports as they come. A drawing request is reported as one box or more,
// the last with more unset: the window's swap is cut around a child window inside it.
struct Watched
{
    Window window = 0;
    Damage damage = 0;
    double frameArea = 0.0; // [pixels]
    // The request whose boxes are being reported, and the last one whole.
    QRect requestBounds;
    double requestArea = 0.0; // [pixels]
    Time requestTime = 0;
    QRect lastBounds;
    Time lastTime = 0;
    int frames = 0;

    // Adds a box to the request under way and closes the request at the report with more unset.
    // The area is summed beside the bounds because boxes around a child window can have the bounds
    // of the whole window, though they leave the child out.
    void take(const XDamageNotifyEvent &report)
    {
        const QRect box(report.area.x, report.area.y, report.area.width, report.area.height);
        requestBounds |= box;
        requestArea += double(box.width()) * box.height();
        requestTime = report.timestamp;
        if (report.more)
            return;
        const bool repeated = requestTime == lastTime && requestBounds == lastBounds;
        if (!repeated && requestArea >= frameArea)
            ++frames;
        lastTime = requestTime;
        lastBounds = requestBounds;
        requestBounds = QRect();
        requestArea = 0.0;
    }
};
} // namespace

WindowFrameRates::WindowFrameRates(const QString &display)
    : connection(XOpenDisplay(display.toLocal8Bit().constData()))
    , damageEvent(0)
{
    int damageError = 0;
    if (!connection)
        error = QStringLiteral("no connection to %1").arg(display);
    else if (!XDamageQueryExtension(connection, &damageEvent, &damageError))
        error = QStringLiteral("the X server has no DAMAGE extension");
}

WindowFrameRates::~WindowFrameRates()
{
    if (connection)
        XCloseDisplay(connection);
}

QList<double> WindowFrameRates::measure(const QList<quintptr> &windows, int milliseconds)
{
    if (!error.isEmpty())
        return {};
    QVector<Watched> watched(windows.size());
    for (int i = 0; i < windows.size(); ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(connection, Window(windows.at(i)), &attributes)) {
            error = QStringLiteral("there is no window 0x%1").arg(windows.at(i), 0, 16);
            return {};
        }
        watched[i].window = Window(windows.at(i));
        // For a 1280x720 window 460800 pixels, which the boxes of one request must reach together
        // to make a frame.
        watched[i].frameArea = 0.5 * attributes.width * attributes.height;
        // Raw rectangles report every drawing request; the other levels stay silent about damage
        // already reported until it is subtracted, which is not done here.
        watched[i].damage = XDamageCreate(connection, watched[i].window, XDamageReportRawRectangles);
    }
    XSync(connection, False);
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        pollfd readable{ConnectionNumber(connection), POLLIN, 0};
        poll(&readable, 1, int(deadline.remainingTime()));
        // One wake-up may bring many events. Xlib reads them into its own queue, where poll no
        // longer sees them, so the queue is emptied before the next wait.
        while (XPending(connection)) {
            XEvent event;
            XNextEvent(connection, &event);
            if (event.type != damageEvent + XDamageNotify)
                continue;
            const XDamageNotifyEvent &report = reinterpret_cast<const XDamageNotifyEvent &>(event);
            for (Watched &each : watched) {
                if (each.damage == report.damage)
                    each.take(report);
            }
        }
    }
    QList<double> rates;
    for (const Watched &each : qAsConst(watched)) {
        XDamageDestroy(connection, each.damage);
        // 150 frames in 6000 ms give 25.0.
        rates.append(each.frames * 1000.0 / milliseconds);
    }
    XSync(connection, False);
    return rates;
}

QList<double> WindowFrameRates::measureWindowsOf(const XDisplay &display, qint64 pid, int count,
                                                int milliseconds, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    if (!display.waitForWindows(pid, count, timeoutMs)) {
        error = QStringLiteral("fewer than %1 windows").arg(count);
        return {};
    }
    QList<XDisplay::WindowInfo> shown = display.viewableWindowsOf(pid);
    std::sort(shown.begin(), shown.end(), [](const XDisplay::WindowInfo &a, const XDisplay::WindowInfo &b) {
        return a.geometry.x() < b.geometry.x();
    });
    QList<quintptr> windows;
    for (const XDisplay::WindowInfo &window : qAsConst(shown))
        windows.append(window.id);
    // An empty list is ruled out first, as min_element would return its end, which must not be
    // read.
    const bool allDraw = QTest::qWaitFor([&] {
        const QList<double> opening = measure(windows, kDrawingProbeMs);
        return !opening.isEmpty() && *std::min_element(opening.begin(), opening.end()) > 0.0;
    }, int(deadline.remainingTime()));
    if (!allDraw) {
        error = QStringLiteral("not every window drew: %1").arg(error);
        return {};
    }
    // Settling and the count itself come on top of timeoutMs, which covers only the wait for the
    // windows and their first frames.
    QTest::qWait(kSettleMs);
    return measure(windows, milliseconds);
}

QString WindowFrameRates::describe(const QList<double> &rates)
{
    QStringList figures;
    for (double rate : rates)
        figures << QString::number(rate, 'f', 1);
    return figures.join(QStringLiteral(", "));
}

QString WindowFrameRates::errorString() const { return error; }
