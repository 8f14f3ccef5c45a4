#ifndef PLATFORM_H
#define PLATFORM_H

#include <cstdint>

// What the program asks of the system it runs on, the saver and preview windows of its windowing
// system above all. Window handles are the system's own (an HWND on Windows, an X window id on
// X11), carried as integers so that this header needs neither Qt nor the system's headers.
class Platform
{
public:
    // The implementation for the system the program was built for.
    static Platform &instance();
    // False where the program, as built for the system, has no standard output to write to.
    static bool hasStandardOutput();
    // True when the system says that handle names no window. Asked before the program has an
    // application object or a window of its own, so that a preview for a window that is not
    // there builds nothing; false where the system cannot be asked.
    static bool namesNoWindow(std::uintptr_t handle);
    // True where Qt, as it starts, tries its Wayland plugin first: QT_QPA_PLATFORM asks for it (it
    // comes first in that list), or, with QT_QPA_PLATFORM unset or empty, XDG_SESSION_TYPE is
    // "wayland". That is Qt 5.15's own choice, which the program follows so that it asks for the
    // layer shell exactly where Qt will connect to a compositor, and names the display Qt tried
    // when none can be opened. WAYLAND_DISPLAY plays no part in it: a Wayland session without it
    // has the compositor's default display, and a session of another type (a console's "tty",
    // whose compositor started later, or X11's) gets Qt's X11 plugin, which XWayland serves,
    // whatever the variable says. Read from the environment, so it can be asked before the
    // application object exists; false on Windows.
    static bool isWaylandSession();

    virtual ~Platform() = default;

    // Tells the system whether a screen saver is running, so that it starts no blanking of its own.
    virtual void setSaverRunning(bool running) = 0;
    // While keep is true, powers the display down once the user has been idle as long as the
    // system's power timeouts say, where a saver that runs holds the system's own timers off
    // (X11's DPMS timers stop with the server's blanking). Nothing to do where they go on.
    virtual void keepDisplayPowerTimeouts(bool keep) = 0;
    // Makes the native window child, one of this program's, a child of the foreign window host;
    // nothing happens when host names no window.
    virtual void setParent(std::uintptr_t child, std::uintptr_t host) = 0;
    // The size of host's client area in device pixels; false when host names no window.
    virtual bool getClientSize(std::uintptr_t host, int &width, int &height) = 0;
    // True while host and all its ancestors are shown; false once it is hidden or gone.
    virtual bool isWindowVisible(std::uintptr_t host) = 0;
    // True while some of window can be seen: it and its ancestors are shown, and some of it lies
    // inside its ancestors and on the screen, not covered by the windows stacked above it or
    // above one of its ancestors. False once it is gone.
    virtual bool isWindowSeen(std::uintptr_t window) = 0;
    // False while the system has powered the display down; true where it cannot tell.
    virtual bool isDisplayPowered() = 0;
    // Takes one of this program's top-level windows off the screen for good, at once, as the
    // program ends: what lies under it shows again, and destroying it later has nothing left
    // to wait for. Nothing to do where a window goes as soon as it is destroyed (X11, Wayland).
    virtual void takeOffScreen(std::uintptr_t) {}
};

#endif
