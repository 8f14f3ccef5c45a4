#include "app/Platform.h"

#include <QGuiApplication>
#include <QWindow>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

// The X Window System, through the Xlib connection Qt itself uses. Qt's Xlib error handler
// swallows errors, so every request that can fail is checked by its result: a window that
// has been destroyed, or an id that never named one, reads as a window that is not there.
class PlatformX11 : public Platform
{
public:
    void setSaverRunning(bool running) override;
    void setParent(std::uintptr_t child, std::uintptr_t host) override;
    bool getClientSize(std::uintptr_t host, int &width, int &height) override;
    bool isWindowVisible(std::uintptr_t host) override;

private:
    static Display *display();
    static bool readAttributes(std::uintptr_t window, XWindowAttributes &attributes);
    static void endServerBlanking(Display *connection);

    bool bSaverRunning = false;
};

Platform &Platform::instance()
{
    static PlatformX11 platform;
    return platform;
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

// The server keeps its own blanking (and DPMS) off while a client holds it suspended, and
// lifts the suspension itself when that client disconnects. Suspensions are counted per
// client, so the flag is sent only when it changes.
void PlatformX11::setSaverRunning(bool running)
{
    Display *connection = display();
    int eventBase = 0;
    int errorBase = 0;
    if (running == bSaverRunning || !connection
        || !XScreenSaverQueryExtension(connection, &eventBase, &errorBase))
        return;
    XScreenSaverSuspend(connection, running ? True : False);
    if (running)
        endServerBlanking(connection);
    XFlush(connection);
    bSaverRunning = running;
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
