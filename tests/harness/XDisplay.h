#ifndef XDISPLAY_H
#define XDISPLAY_H

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <memory>

struct _XDisplay;

// A plain Xlib client of a test's X server, separate from any connection Qt has: it reads the
// screen back as pixels, lists the windows a process shows, sends real input through the XTest
// extension, and makes host windows of its own for the preview mode. Every request is flushed
// and synchronised before a call returns, so the server has seen it.
//
//     XDisplay display(server.display());
//     QVERIFY(display.waitForWindows(saver.pid(), 2, 10000));
//     display.pressKey(XK_space);  // from <X11/keysym.h>
class XDisplay
{
public:
    struct WindowInfo
    {
        quintptr id = 0;
        QRect geometry;        // in root-window coordinates, without border
        bool mapped = false;   // the window itself is mapped
        bool viewable = false; // mapped, and so are all its ancestors
    };

    // A raw Xlib connection of a test's own, closed when it goes, for what this class does not
    // ask of the server; null if the server cannot be reached.
    using Connection = std::unique_ptr<_XDisplay, int (*)(_XDisplay *)>;
    static Connection openConnection(const QString &display);
    // The server's own blanking as it reports it: ScreenSaverOff, ScreenSaverOn or
    // ScreenSaverDisabled (<X11/extensions/scrnsaver.h>).
    static int serverSaverState(_XDisplay *connection);

    explicit XDisplay(const QString &display);
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool isOpen() const;
    QSize rootSize() const;

    // The whole root window as it is on the server now, in QImage::Format_RGB32.
    QImage grabRoot() const;
    // How many pixels within area differ between two grabs of the same screen.
    static int changedPixels(const QImage &before, const QImage &after, const QRect &area);
    // True when every pixel of area on the screen is black now.
    bool isBlack(const QRect &area) const;

    // The top-level windows (children of the root) whose _NET_WM_PID is pid (Qt sets it on
    // the windows it creates), in stacking order from the bottom.
    QList<WindowInfo> windowsOf(qint64 pid) const;
    // The viewable ones among them.
    QList<WindowInfo> viewableWindowsOf(qint64 pid) const;
    // Waits, processing Qt events, until pid shows at least count viewable windows.
    bool waitForWindows(qint64 pid, int count, int timeoutMs) const;
    // The rectangles of pid's viewable windows, from the leftmost.
    QList<QRect> viewableGeometriesOf(qint64 pid) const;
    // pid's first viewable window once it has settled: it stays where it is while what it
    // shows changes (a window with a live preview that the toolkit moves once it is up).
    // id 0 if it does not within the time.
    WindowInfo waitForSettledWindow(qint64 pid, int timeoutMs) const;
    // One window's state; id 0 if the window does not exist.
    WindowInfo windowInfo(quintptr id) const;
    // The direct children of a window, whoever made them: a preview lives inside its host.
    QList<WindowInfo> childrenOf(quintptr id) const;
    // The first viewable one among them, as a program embedded in that window shows itself;
    // id 0 while there is none.
    WindowInfo viewableChildOf(quintptr id) const;
    // Whether pid shows its window: a viewable top-level one of its own where host is 0, else a
    // viewable one inside host, as a preview or a hack given a window shows itself.
    bool showsWindowOf(qint64 pid, quintptr host) const;

    // From now on, records every window that gets mapped as a child of the root.
    void watchMappedWindows();
    // The top-level windows mapped on the screen since watchMappedWindows(), by any client.
    QList<quintptr> mappedWindows();

    // Real input through XTest. keysym as in <X11/keysym.h>; false if no key produces it.
    bool pressKey(quint32 keysym);
    // Press and release of a pointer button (1 left, 2 middle, 3 right) where the pointer is.
    void click(int button);
    void moveTo(int x, int y);
    // Gives window the keyboard, as a window manager does when a window is clicked: keys go to it
    // wherever the pointer is, until its window goes.
    void focusWindow(quintptr id);

    // A plain top-level window of this client, mapped at (x, y), for a preview to live in.
    quintptr createHostWindow(int width, int height, int x = 0, int y = 0);
    // Paints window all in colour, now and whenever it is exposed (its background).
    void fillWindow(quintptr id, QRgb colour);
    void mapWindow(quintptr id);
    // A new size for a window, its top-left corner where it is, as a daemon resizes its own.
    void resizeWindow(quintptr id, const QSize &size);
    void unmapWindow(quintptr id);
    void destroyWindow(quintptr id);

private:
    QList<unsigned long> children(unsigned long window) const;
    long pidOf(unsigned long window) const;

    _XDisplay *connection;
    unsigned long pidAtom;
    QList<quintptr> mapped;
    QHash<unsigned long, QRect> placed; // where each window created since then was last put
};

#endif
