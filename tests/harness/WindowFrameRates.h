#ifndef WINDOWFRAMERATES_H
#define WINDOWFRAMERATES_H

#include <QList>
#include <QStringList>
#include <QString>
#include <QtGlobal>

struct _XDisplay;

// How many frames a second each of some windows puts on the screen, counted from outside the
// program as the X server reports them (DAMAGE), whichever toolkit or driver drew them. A frame
// is a drawing request that covers at least half of its window: the swap of a buffer, which
// llvmpipe puts on the screen with one request; the smaller drawing of a child window inside it
// (a close-up of its own) is no frame of the window around it. Under Xephyr with Xinerama the
// server reports every request on the first screen twice: a request that repeats the last one
// of its window (same server time, same rectangles) is skipped.
//
//     WindowFrameRates rates(server.display());
//     const QList<double> perSecond = rates.measure({window.id}, 5000);
class XDisplay;

class WindowFrameRates
{
public:
    explicit WindowFrameRates(const QString &display);
    ~WindowFrameRates();
    WindowFrameRates(const WindowFrameRates &) = delete;
    WindowFrameRates &operator=(const WindowFrameRates &) = delete;

    // The frames a second of each window over the next milliseconds, in the order given; empty,
    // with the reason in errorString(), if the server could not be asked.
    QList<double> measure(const QList<quintptr> &windows, int milliseconds);
    // The frames a second of each viewable window of process pid, from the leftmost, over the
    // milliseconds given, once there are count of them and each has drawn for a while (its
    // textures made, its first frames' work done); empty, with the reason in errorString(), if
    // they did not within timeoutMs.
    QList<double> measureWindowsOf(const XDisplay &display, qint64 pid, int count, int milliseconds,
                                   int timeoutMs);
    // Rates as a list for a message: "25.0, 24.9".
    static QString describe(const QList<double> &rates);
    QString errorString() const;

private:
    _XDisplay *connection;
    int damageEvent;
    QString error;
};

#endif
