#include "app/Qt2.h"

#include "app/Platform.h"

#include <QShowEvent>
#include <QTimer>

namespace {
const int kWatchdogIntervalMs = 1000;
} // namespace

Qt2::Qt2(const WId &host, QWidget *parent)
    : QtSolar1(parent)
    , hWndHost(host)
    , pTimerHost(nullptr)
{
    setWindowFlags(Qt::FramelessWindowHint);
    Platform::instance().setParent(winId(), hWndHost);
    move(0, 0);
    // Taken once: the preview keeps this size if the host is resized later.
    resize(getHostSize());

    pTimerHost = new QTimer(this);
    connect(pTimerHost, &QTimer::timeout, this, &Qt2::slotTimer);
}

// The host's client size, or the view's preferred size when the host names no window; the
// watchdog closes such a preview at its first tick anyway.
QSize Qt2::getHostSize() const
{
    int width = 0;
    int height = 0;
    if (!Platform::instance().getClientSize(hWndHost, width, height))
        return sizeHint();
    // The host measures in device pixels, Qt's geometry in device-independent ones.
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width / ratio), qRound(height / ratio));
}

void Qt2::showEvent(QShowEvent *event)
{
    QtSolar1::showEvent(event);
    pTimerHost->start(kWatchdogIntervalMs);
}

// The preview being the only window, closing it ends the program.
void Qt2::slotTimer()
{
    if (!Platform::instance().isWindowVisible(hWndHost))
        close();
}
