#include "platform/Platform.h"

#include "platform/DisplayPowerTimeouts.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWindow>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

// The X Window System, through the Xlib connection Qt itself uses. Qt's Xlib error handler
// swallows errors, so every request that can fail is checked by its result: a window that
// has been destroyed, or an id that never named one, reads as a window that is not there.
class PlatformX11 : public Platform
{
public:
    void setSaverRunning(bool running) override;
    void keepDisplayPowerTimeouts(bool keep) override;
    void setParent(std::uintptr_t child, std::uintptr_t host) override;
    bool getClientSize(std::uintptr_t host, int &width, int &height) override;
    bool isWindowVisible(std::uintptr_t host) override;
    bool isWindowSeen(std::uintptr_t window) override;
    bool isDisplayPowered() override;

private:
    static Display *display();
    static bool readAttributes(std::uintptr_t window, XWindowAttributes &attributes);
    static bool readTree(Display *connection, Window window, Window &parent, QVector<Window> &children);
    static QRegion uncovered(QRegion seen, Window window, const QVector<Window> &siblings);
    static void endServerBlanking(Display *connection);
    static bool hasDpms(Display *connection);
    static bool hasSaverExtension(Display *connection);
    static void powerDownWhenDue();

    bool bSaverRunning = false;
    bool bKeepingPowerTimeouts = false;
    // Owned by the application, so that it goes with it even when the saver never says it ends.
    QPointer<QTimer> pPowerTimer;
};

static_assert(DisplayPowerTimeouts::Off == DPMSModeOff && DisplayPowerTimeouts::Suspend == DPMSModeSuspend
                  && DisplayPowerTimeouts::Standby == DPMSModeStandby && DisplayPowerTimeouts::On == DPMSModeOn,
              "the power levels carry DPMS's numbers");

namespace {
// The server itself looks at its DPMS timeouts about once a second.
const int kPowerTimeoutCheckMs = 1000;
} // namespace

Platform &Platform::instance()
{
    static PlatformX11 platform;
    return platform;
}

// A Unix program is started with standard output: a terminal, a pipe, or the log of the session
// or daemon that started it.
bool Platform::hasStandardOutput()
{
    return true;
}

// As Qt 5.15 reads them: QT_QPA_PLATFORM, a list of plugins tried in turn, overrides the
// session's type, and of the types only "wayland" puts Wayland's plugin first.
bool Platform::isWaylandSession()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith(QLatin1String("wayland"));
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// On a connection of its own, as the program has none yet. To Xlib an id that names no window
// is an error, which its default handler would end the program for; the display that cannot be
// opened is reported as the application starts.
bool Platform::namesNoWindow(std::uintptr_t handle)
{
    Display *connection = XOpenDisplay(nullptr);
    if (!connection)
        return false;
    const XErrorHandler previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XWindowAttributes attributes;
    const bool missing = XGetWindowAttributes(connection, Window(handle), &attributes) == 0;
    XSetErrorHandler(previous);
    XCloseDisplay(connection);
    return missing;
}

// Null when Qt runs on another platform plugin (offscreen, Wayland): there is no X server to ask.
Display *PlatformX11::display()
{
    return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
}

bool PlatformX11::readAttributes(std::uintptr_t window, XWindowAttributes &attributes)
{
    Display *connection = display();
    return connection && XGetWindowAttributes(connection, Window(window), &attributes) != 0;
}

// The server keeps its own blanking off while a client holds it suspended, and lifts the
// suspension itself when that client disconnects. Suspensions are counted per client, so the
// flag is sent only when it changes. A suspension stops the server's DPMS timers as well: see
// keepDisplayPowerTimeouts.
void PlatformX11::setSaverRunning(bool running)
{
    Display *connection = display();
    if (running == bSaverRunning || !hasSaverExtension(connection))
        return;
    XScreenSaverSuspend(connection, running ? True : False);
    if (running)
        endServerBlanking(connection);
    XFlush(connection);
    bSaverRunning = running;
}

// Without them kept, a saver that holds the server's blanking off would keep the monitor on all
// night. Only a server that suspends its blanking for a client (the screen saver extension) and
// knows its monitor's power (DPMS) needs it.
void PlatformX11::keepDisplayPowerTimeouts(bool keep)
{
    if (keep == bKeepingPowerTimeouts)
        return;
    bKeepingPowerTimeouts = keep;
    delete pPowerTimer;
    Display *connection = display();
    if (keep && hasSaverExtension(connection) && hasDpms(connection)) {
        pPowerTimer = new QTimer(QCoreApplication::instance());
        QObject::connect(pPowerTimer, &QTimer::timeout, &PlatformX11::powerDownWhenDue);
        pPowerTimer->start(kPowerTimeoutCheckMs);
    }
}

bool PlatformX11::hasSaverExtension(Display *connection)
{
    int eventBase = 0;
    int errorBase = 0;
    return connection && XScreenSaverQueryExtension(connection, &eventBase, &errorBase);
}

// A suspension does not end blanking that has already begun: started after the server's own
// timeout, the saver would run unseen behind a blank screen.
void PlatformX11::endServerBlanking(Display *connection)
{
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (info && XScreenSaverQueryInfo(connection, DefaultRootWindow(connection), info)
        && info->state == ScreenSaverOn)
        XForceScreenSaver(connection, ScreenSaverReset);
    XFree(info);
}

// Through Qt rather than XReparentWindow: Qt then treats the window as a child (no
// window-manager hints, geometry relative to the host), while XReparentWindow on a window
// that is already shown fails under a window manager. child must already have its native
// window (QWidget::winId()). A host that names no window leaves child where it is, as on
// Windows; Qt would otherwise report the failed request.
void PlatformX11::setParent(std::uintptr_t child, std::uintptr_t host)
{
    XWindowAttributes attributes;
    if (!readAttributes(host, attributes))
        return;
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->handle() && window->winId() == WId(child)) {
            window->setParent(QWindow::fromWinId(WId(host)));
            return;
        }
    }
}

bool PlatformX11::getClientSize(std::uintptr_t host, int &width, int &height)
{
    XWindowAttributes attributes;
    if (!readAttributes(host, attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// IsUnviewable (mapped under an unmapped ancestor) counts as hidden, as on Windows.
bool PlatformX11::isWindowVisible(std::uintptr_t host)
{
    XWindowAttributes attributes;
    return readAttributes(host, attributes) && attributes.map_state == IsViewable;
}

bool PlatformX11::readTree(Display *connection, Window window, Window &parent, QVector<Window> &children)
{
    Window root = 0;
    Window *list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(connection, window, &root, &parent, &list, &count))
        return false;
    children = QVector<Window>(list, list + count);
    if (list)
        XFree(list);
    return true;
}

// What of seen, in the coordinates of window's parent, the siblings stacked above window leave
// uncovered. A window that only takes input, or is not shown, covers nothing.
QRegion PlatformX11::uncovered(QRegion seen, Window window, const QVector<Window> &siblings)
{
    // XQueryTree lists children from the bottom of the stack to the top.
    for (int i = siblings.indexOf(window) + 1; i > 0 && i < siblings.size() && !seen.isEmpty(); ++i) {
        XWindowAttributes above;
        if (!readAttributes(siblings.at(i), above) || above.map_state != IsViewable
            || above.c_class == InputOnly)
            continue;
        seen -= QRect(above.x, above.y, above.width + 2 * above.border_width,
                      above.height + 2 * above.border_width);
    }
    return seen;
}

// The X server keeps no record of what covers a window (with a compositing manager nothing is
// ever covered in its eyes), so the answer is worked out from the window tree: the window's
// area, clipped by each ancestor and less the windows stacked above it at each level, up to
// the screen. A few requests for a window near the top of the stack, as a saver's is.
bool PlatformX11::isWindowSeen(std::uintptr_t window)
{
    Display *connection = display();
    if (!connection)
        return true;
    XWindowAttributes attributes;
    if (!readAttributes(window, attributes) || attributes.map_state != IsViewable)
        return false;
    Window current = Window(window);
    Window parent = 0;
    QVector<Window> siblings;
    if (!readTree(connection, current, parent, siblings))
        return false;
    QRegion seen(0, 0, attributes.width, attributes.height);
    while (parent) {
        seen.translate(attributes.x + attributes.border_width, attributes.y + attributes.border_width);
        Window grandparent = 0;
        if (!readTree(connection, parent, grandparent, siblings)
            || !readAttributes(parent, attributes))
            return false;
        seen = uncovered(seen, current, siblings) & QRect(0, 0, attributes.width, attributes.height);
        if (seen.isEmpty())
            return false;
        current = parent;
        parent = grandparent;
    }
    return true;
}

// A server without DPMS is a virtual one, or drives a monitor that cannot say.
bool PlatformX11::hasDpms(Display *connection)
{
    int eventBase = 0;
    int errorBase = 0;
    return connection && DPMSQueryExtension(connection, &eventBase, &errorBase) && DPMSCapable(connection);
}

// Powers the monitor down as the server would once the user has been idle for its timeouts.
// Input wakes the monitor as ever: the server powers it up itself, and the idle time restarts.
void PlatformX11::powerDownWhenDue()
{
    Display *connection = display();
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    CARD16 standby = 0;
    CARD16 suspend = 0;
    CARD16 off = 0;
    // The timer runs only on a server found to have DPMS when the saver started.
    if (!connection || !DPMSInfo(connection, &level, &enabled) || !enabled
        || !DPMSGetTimeouts(connection, &standby, &suspend, &off))
        return;
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (info && XScreenSaverQueryInfo(connection, DefaultRootWindow(connection), info)) {
        const DisplayPowerTimeouts::Level due = DisplayPowerTimeouts(standby, suspend, off).levelAfter(info->idle / 1000);
        if (due > level) {
            DPMSForceLevel(connection, CARD16(due));
            XFlush(connection);
        }
    }
    XFree(info);
}

// DPMS is the server's record of the monitor's power. A server without it and one with it
// switched off keep the monitor on.
bool PlatformX11::isDisplayPowered()
{
    Display *connection = display();
    if (!hasDpms(connection))
        return true;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    return !DPMSInfo(connection, &level, &enabled) || !enabled || level == DPMSModeOn;
}
