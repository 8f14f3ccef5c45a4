#ifndef XSERVER_H
#define XSERVER_H

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/types.h>

// A private X server for one test: Xvfb with GLX (Mesa's llvmpipe), on a display number the
// server picks itself, so tests running side by side never share one. Every server runs at
// 96 dpi, is started under `setpriv --pdeathsig KILL` so it dies with the test process even if
// that crashes, and is stopped by the destructor.
//
//     XServer server;
//     QVERIFY2(server.startOneScreen(), qPrintable(server.errorString()));
//     SaverProcess saver(server.display());
class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // One screen of the given size at depth 24; returns once the server accepts connections.
    bool startOneScreen(const QSize &size = QSize(1920, 1080));
    // Two screens that Qt reports as two QScreens: 1920x1080+0+0 and 1280x1024+1920+0.
    // Xvfb's own +xinerama and xrandr --setmonitor both show up as a single screen in Qt 5.15,
    // so this nests a two-screen Xephyr with Xinerama inside an Xvfb and serves the Xephyr.
    bool startTwoScreens();
    // Screens of the given sizes side by side from the left, as startTwoScreens serves its two.
    bool startScreens(const QList<QSize> &sizes);
    // One screen of the given size that RandR can resize at run time up to 1600x1200, as a
    // resolution change does: a resizeable Xephyr inside an Xvfb, served as the display.
    bool startResizable(const QSize &size);
    // Changes the size of the served screen as a resolution change does (startResizable's);
    // true if RandR took it.
    bool resizeScreen(const QSize &size);
    // A real X server, Xorg with its dummy video driver, whose RandR outputs DUMMY0, DUMMY1...
    // light the given rectangles, as monitors plugged into a graphics card do: outputs at the
    // same place mirror each other (a laptop's panel shown on a projector). Each size must be
    // one of the driver's standard modes (1024x768, 1280x1024, 1920x1080...).
    bool startOutputs(const QList<QRect> &outputs);
    // Lights output DUMMY<index> at area, or turns it off for an empty area, as xrandr does
    // when a monitor is moved, plugged in or out; true if RandR took it.
    bool setOutput(int index, const QRect &area);
    // One screen (startOneScreen's default size) or the two screens of startTwoScreens.
    bool start(int screens);

    // ":N", the display clients connect to; empty until a start succeeded.
    QString display() const;
    // The screen rectangles the server was asked for, in root-window coordinates.
    QList<QRect> screens() const;
    // Why the last start failed, with the server's own output.
    QString errorString() const;

private:
    struct Server
    {
        pid_t pid = 0;
        int number = -1;
    };

    bool launch(Server &server, const QStringList &command, const QString &hostDisplay);
    bool acceptsConnections(int number) const;
    bool xrandr(const QStringList &arguments) const;
    void stop(Server &server);
    QString serverLog();

    Server outer; // Xvfb
    Server inner; // Xephyr, only in the two-screen set-up
    QList<QRect> screenRects;
    QTemporaryFile log;
    QTemporaryDir xorgFiles; // Xorg's configuration and its own log
    QString error;
};

#endif
