/*
 * Drives one Xlib connection: queries read the window tree and the screen's pixels, while input
 * and window calls send a request and then synchronise. Lookups by process start from the root's
 * children, match the pid property and build a WindowInfo for each match; filtering, sorting and
 * waiting are layered on that. Tree queries swap in an error handler that ignores errors, and the
 * XSync before the old handler comes back keeps late errors from reaching it. Recording of mapped
 * windows needs watchMappedWindows() before mappedWindows(), which share two members.
 */
#include "harness/XDisplay.h"

#include <QDeadlineTimer>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <cstring>

namespace {

const int kWindowPollMs = 50;

// Windows come and go while the tree is walked; a request about one that has just gone must
// not end the test process, which Xlib's default handler would do.
int ignoreError(Display *, XErrorEvent *)
{
    // Xlib ignores the value; returning at all is what lets the process go on.
    return 0;
}

} // namespace

XDisplay::XDisplay(const QString &display)
    : connection(XOpenDisplay(display.toLocal8Bit().constData()))
    , pidAtom(0)
{
    // Interned once, so pidOf() needs no extra round trip. False creates the atom if no client has
    // done so yet, so it also matches windows that set the property later.
    if (connection)
        pidAtom = XInternAtom(connection, "_NET_WM_PID", False);
}

XDisplay::~XDisplay()
{
    if (connection)
        XCloseDisplay(connection);
}

XDisplay::Connection XDisplay::openConnection(const QString &display)
{
    // unique_ptr calls its deleter only for a non-null pointer, so a failed open needs no special
    // case.
    return Connection(XOpenDisplay(display.toLocal8Bit().constData()), XCloseDisplay);
}

int XDisplay::serverSaverState(_XDisplay *connection)
{
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(connection, DefaultRootWindow(connection), info);
    const int state = info->state;
    XFree(info);
    return state;
}

bool XDisplay::isOpen() const { return connection != nullptr; }

// Asked of the server: Xlib's own figures keep the size the screen had when the display was
// opened, though RandR may have changed it since.
QSize XDisplay::rootSize() const
{
    // XGetGeometry fills in the whole set; only width and height are used.
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(connection, DefaultRootWindow(connection), &root, &x, &y, &width, &height, &border, &depth);
    return QSize(int(width), int(height));
}

QImage XDisplay::grabRoot() const
{
    // Taken from the server, as XGetImage raises a BadMatch error for an area that reaches outside
    // the screen.
    const QSize size = rootSize();
    XImage *image = XGetImage(connection, DefaultRootWindow(connection), 0, 0,
                              unsigned(size.width()), unsigned(size.height()), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage grabbed(size, QImage::Format_RGB32);
    // Our servers run at depth 24 with 32 bits a pixel, laid out as 0x00RRGGBB: RGB32 but for
    // the unused top byte, which RGB32 wants at 0xff.
    if (image->bits_per_pixel == 32) {
        // Rows are stepped by bytes_per_line, which may include padding. A pixel 0x00102030
        // becomes 0xff102030.
        for (int y = 0; y < size.height(); ++y) {
            const auto *source = reinterpret_cast<const quint32 *>(image->data + y * image->bytes_per_line);
            auto *target = reinterpret_cast<quint32 *>(grabbed.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                target[x] = source[x] | 0xff000000u;
        }
    } else {
        // Any other layout gives a null image, as a failed grab does, not one with uninitialised
        // pixels.
        grabbed = QImage();
    }
    XDestroyImage(image);
    return grabbed;
}

// The bounds are inclusive because bottom() and right() name the last row and column: a 2x2 area
// at 0,0 covers 0 and 1 each way, four comparisons. An empty area gives 0. The area must lie
// within both images.
int XDisplay::changedPixels(const QImage &before, const QImage &after, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    }
    return count;
}

QList<XDisplay::WindowInfo> XDisplay::windowsOf(qint64 pid) const
{
    QList<WindowInfo> found;
    // Covers pidOf(), which sets no handler of its own. children() and windowInfo() swap in the
    // same one and put it back, so the nesting changes nothing.
    XErrorHandler previous = XSetErrorHandler(ignoreError);
    for (unsigned long window : children(DefaultRootWindow(connection))) {
        if (pidOf(window) != long(pid))
            continue;
        const WindowInfo info = windowInfo(window);
        // A window that went after the tree was read comes back with id 0 and is left out.
        if (info.id)
            found.append(info);
    }
    XSync(connection, False);
    XSetErrorHandler(previous);
    return found;
}

QList<XDisplay::WindowInfo> XDisplay::viewableWindowsOf(qint64 pid) const
{
    QList<WindowInfo> viewable;
    for (const WindowInfo &window : windowsOf(pid)) {
        if (window.viewable)
            viewable.append(window);
    }
    return viewable;
}

bool XDisplay::waitForWindows(qint64 pid, int count, int timeoutMs) const
{
    // The server is asked again at each pass, so a window that showed and went no longer counts.
    return QTest::qWaitFor([&] { return viewableWindowsOf(pid).size() >= count; }, timeoutMs);
}

QList<QRect> XDisplay::viewableGeometriesOf(qint64 pid) const
{
    QList<QRect> geometries;
    for (const WindowInfo &window : viewableWindowsOf(pid))
        geometries.append(window.geometry);
    // Only the left edge is compared: windows that share one, as on mirrored screens, come in no
    // fixed order.
    std::sort(geometries.begin(), geometries.end(),
              [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    return geometries;
}

XDisplay::WindowInfo XDisplay::waitForSettledWindow(qint64 pid, int timeoutMs) const
{
    const int frameGapMs = 1000;
    // Started before the wait for the window, so both phases share timeoutMs. It is tested only
    // between rounds: with 5000 ms and a window that appears after 4500, one round still runs and
    // ends at about 5500.
    QDeadlineTimer deadline(timeoutMs);
    if (!waitForWindows(pid, 1, timeoutMs))
        return {};
    while (!deadline.hasExpired()) {
        // value(0) gives a WindowInfo with id 0 when the list is empty, so a window that vanishes
        // for a moment costs one round, not the whole wait.
        const WindowInfo before = viewableWindowsOf(pid).value(0);
        const QImage first = grabRoot();
        QTest::qWait(frameGapMs);
        const WindowInfo after = viewableWindowsOf(pid).value(0);
        // Both conditions matter: equal geometry shows that it no longer moves, a changed pixel
        // inside it that it is drawing. A window with a still picture therefore never counts as
        // settled.
        if (after.id && after.geometry == before.geometry
            && changedPixels(first, grabRoot(), after.geometry) > 0)
            return after;
    }
    return {};
}

XDisplay::WindowInfo XDisplay::windowInfo(quintptr id) const
{
    WindowInfo info;
    XErrorHandler previous = XSetErrorHandler(ignoreError);
    XWindowAttributes attributes;
    int x = 0;
    int y = 0;
    Window child = 0;
    // The window's own corner is translated to the root, since the position in its attributes is
    // relative to its parent: a child at 10,20 in a host at 100,50 gives 110,70. id is set only if
    // both requests succeed.
    if (XGetWindowAttributes(connection, Window(id), &attributes)
        && XTranslateCoordinates(connection, Window(id), DefaultRootWindow(connection), 0, 0,
                                 &x, &y, &child)) {
        info.id = id;
        info.geometry = QRect(x, y, attributes.width, attributes.height);
        // A mapped window under an unmapped ancestor is IsUnviewable: mapped, but not viewable.
        info.mapped = attributes.map_state != IsUnmapped;
        info.viewable = attributes.map_state == IsViewable;
    }
    XSync(connection, False);
    XSetErrorHandler(previous);
    return info;
}

QList<XDisplay::WindowInfo> XDisplay::childrenOf(quintptr id) const
{
    QList<WindowInfo> found;
    for (unsigned long window : children(id)) {
        const WindowInfo info = windowInfo(window);
        if (info.id)
            found.append(info);
    }
    return found;
}

XDisplay::WindowInfo XDisplay::viewableChildOf(quintptr id) const
{
    // Children come in stacking order, so of several viewable ones the lowest is returned.
    for (const WindowInfo &child : childrenOf(id)) {
        if (child.viewable)
            return child;
    }
    return WindowInfo();
}

bool XDisplay::showsWindowOf(qint64 pid, quintptr host) const
{
    // With a host, pid is not compared: a viewable child counts whichever process made it.
    return host ? viewableChildOf(host).id != 0 : !viewableWindowsOf(pid).isEmpty();
}

void XDisplay::watchMappedWindows()
{
    // On the root, this mask reports the creation, moves and mapping of its direct children. The
    // sync puts it in force before the caller starts a program to watch.
    XSelectInput(connection, DefaultRootWindow(connection), SubstructureNotifyMask);
    XSync(connection, False);
    mapped.clear();
    placed.clear();
}

// A window's place is followed from its creation, as it may be gone by the time the events
// are read. Wine maps short-lived 1x1 windows just off the screen for its own purposes: a
// window counts only where it meets the screen.
QList<quintptr> XDisplay::mappedWindows()
{
    // The round trip brings in the events produced so far, so the loop can drain the queue without
    // blocking.
    XSync(connection, False);
    const QRect screen(QPoint(0, 0), rootSize());
    while (XPending(connection)) {
        XEvent event;
        XNextEvent(connection, &event);
        switch (event.type) {
        case CreateNotify:
            placed.insert(event.xcreatewindow.window,
                          QRect(event.xcreatewindow.x, event.xcreatewindow.y,
                                event.xcreatewindow.width, event.xcreatewindow.height));
            break;
        case ConfigureNotify:
            placed.insert(event.xconfigure.window,
                          QRect(event.xconfigure.x, event.xconfigure.y, event.xconfigure.width,
                                event.xconfigure.height));
            break;
        case MapNotify:
            // A window created before the watch has no recorded place and falls back to the whole
            // screen, so it counts. A 1x1 window at -1,-1 covers just that pixel and is left out.
            if (placed.value(event.xmap.window, screen).intersects(screen))
                mapped.append(quintptr(event.xmap.window));
            break;
        }
    }
    // The list is kept between calls and grows; a window mapped twice is in it twice.
    return mapped;
}

bool XDisplay::pressKey(quint32 keysym)
{
    // Only the key itself is pressed, without modifiers, so a keysym that needs Shift sends its
    // plain key.
    const KeyCode code = XKeysymToKeycode(connection, KeySym(keysym));
    if (code == 0)
        return false;
    XTestFakeKeyEvent(connection, code, True, CurrentTime);
    XTestFakeKeyEvent(connection, code, False, CurrentTime);
    XSync(connection, False);
    return true;
}

void XDisplay::click(int button)
{
    XTestFakeButtonEvent(connection, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(connection, unsigned(button), False, CurrentTime);
    XSync(connection, False);
}

void XDisplay::moveTo(int x, int y)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(connection, -1, x, y, CurrentTime);
    XSync(connection, False);
}

void XDisplay::focusWindow(quintptr id)
{
    // The window must be viewable, or the server answers with BadMatch. Once it no longer is, the
    // focus follows the pointer again.
    XSetInputFocus(connection, Window(id), RevertToPointerRoot, CurrentTime);
    XSync(connection, False);
}

quintptr XDisplay::createHostWindow(int width, int height, int x, int y)
{
    const int screen = DefaultScreen(connection);
    // Black and without a border, so an empty host reads as black to isBlack().
    const Window window = XCreateSimpleWindow(connection, RootWindow(connection, screen), x, y,
                                              unsigned(width), unsigned(height), 0,
                                              BlackPixel(connection, screen),
                                              BlackPixel(connection, screen));
    XMapWindow(connection, window);
    XSync(connection, False);
    return quintptr(window);
}

bool XDisplay::isBlack(const QRect &area) const
{
    // One grab serves the whole check, so the pixels belong to the same moment.
    const QImage screen = grabRoot();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The three channels are joined with OR, so a blue of 1 is enough to fail. Alpha stays
            // out, as it is 0xff in every grabbed pixel.
            if (qRed(screen.pixel(x, y)) | qGreen(screen.pixel(x, y)) | qBlue(screen.pixel(x, y)))
                return false;
        }
    }
    return true;
}

// The server's screens are TrueColor at depth 24: a pixel value is the colour's RGB.
void XDisplay::fillWindow(quintptr id, QRgb colour)
{
    // The mask drops the alpha byte: 0xff336699 becomes 0x336699. Setting the background repaints
    // nothing by itself, hence the clear.
    XSetWindowBackground(connection, Window(id), colour & 0xffffffu);
    XClearWindow(connection, Window(id));
    XSync(connection, False);
}

void XDisplay::mapWindow(quintptr id)
{
    XMapWindow(connection, Window(id));
    XSync(connection, False);
}

void XDisplay::resizeWindow(quintptr id, const QSize &size)
{
    // Both sides must be at least 1: X refuses a zero size with BadValue.
    XResizeWindow(connection, Window(id), unsigned(size.width()), unsigned(size.height()));
    XSync(connection, False);
}

void XDisplay::unmapWindow(quintptr id)
{
    XUnmapWindow(connection, Window(id));
    XSync(connection, False);
}

void XDisplay::destroyWindow(quintptr id)
{
    // Takes the window's children with it, including those another client put there.
    XDestroyWindow(connection, Window(id));
    XSync(connection, False);
}

// XQueryTree lists from the bottom of the stack upwards, and callers rely on that order being
// kept. A window that has gone gives an empty list, just like one without children.
QList<unsigned long> XDisplay::children(unsigned long window) const
{
    QList<unsigned long> found;
    Window root = 0;
    Window parent = 0;
    Window *list = nullptr;
    unsigned int count = 0;
    XErrorHandler previous = XSetErrorHandler(ignoreError);
    if (XQueryTree(connection, window, &root, &parent, &list, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            found.append(list[i]);
    }
    if (list)
        XFree(list);
    XSync(connection, False);
    XSetErrorHandler(previous);
    return found;
}

long XDisplay::pidOf(unsigned long window) const
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    // A missing property, or one of another type, also returns Success, so format and item count
    // are checked too. What fails leaves pid at -1, which no process has.
    if (XGetWindowProperty(connection, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &remaining, &data) == Success
        && data && format == 32 && items == 1) {
        // Xlib hands 32-bit properties over as longs.
        long value = 0;
        std::memcpy(&value, data, sizeof value);
        pid = value;
    }
    // Xlib can hand over a buffer even when it holds no items, so freeing does not depend on the
    // checks above.
    if (data)
        XFree(data);
    return pid;
}
