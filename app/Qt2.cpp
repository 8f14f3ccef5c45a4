#include "app/Qt2.h"

#include "app/ProgramEnd.h"
#include "platform/Platform.h"

#include <QtMath>
#include <QShowEvent>
#include <QTimer>

namespace {
const int kWatchdogIntervalMs = 1000;
} // namespace

Qt2::Qt2(const SettingsStore::Values &settings, const WId &host, const bool &followHost, QWindow *parent)
    : QtSolar1(settings, parent)
    , hWndHost(host)
    , bFollowHost(followHost)
    , pTimerHost(nullptr)
{
    setFlags(Qt::FramelessWindowHint);
    Platform::instance().setParent(winId(), hWndHost);
    // A host that names no window gets the view's preferred size; the watchdog ends such a
    // preview at its first tick anyway.
    QSize hostSize;
    const bool hostExists = readHostSize(hostSize);
    setGeometry(QRect(QPoint(0, 0), hostExists ? hostSize : sizeHint()));

    pTimerHost = new QTimer(this);
    connect(pTimerHost, &QTimer::timeout, this, &Qt2::slotTimer);

    // A host takes the preview's window down with it when it is destroyed, and the OpenGL
    // driver may draw into a window that no longer exists without noticing (Mesa's software
    // driver then reads a size the server never sent and corrupts memory). Every frame of the
    // preview, its close-up view's included, first makes sure the host is still there.
    if (hostExists)
        installEventFilter(this);
}

// The host's client size; false when the host names no window (any more).
bool Qt2::readHostSize(QSize &size) const
{
    int width = 0;
    int height = 0;
    if (!Platform::instance().getClientSize(hWndHost, width, height))
        return false;
    // The host measures in device pixels, Qt's geometry in device-independent ones. Rounded up,
    // the preview covers the host whole on a desktop scaled by a fraction; the host clips the rest.
    const qreal ratio = devicePixelRatio();
    size = QSize(qCeil(width / ratio), qCeil(height / ratio));
    return true;
}

void Qt2::showEvent(QShowEvent *event)
{
    QtSolar1::showEvent(event);
    pTimerHost->start(kWatchdogIntervalMs);
}

bool Qt2::eventFilter(QObject *watched, QEvent *event)
{
    const bool paints = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
    if (!paints)
        return QtSolar1::eventFilter(watched, event);
    QSize hostSize;
    if (!readHostSize(hostSize)) {
        ProgramEnd::request();
        return true;
    }
    if (bFollowHost && hostSize != size())
        resize(hostSize);
    return QtSolar1::eventFilter(watched, event);
}

// The preview is the program's only window, and it ends with it.
void Qt2::slotTimer()
{
    if (!Platform::instance().isWindowVisible(hWndHost))
        ProgramEnd::request();
}
