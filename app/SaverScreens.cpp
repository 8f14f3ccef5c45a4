#include "app/SaverScreens.h"

#include "app/ProgramEnd.h"
#include "app/Qt1.h"
#include "platform/Platform.h"
#include "platform/SaverLayerShell.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSurfaceFormat>

SaverScreens::SaverScreens(const SettingsStore::Values &settings, QObject *parent)
    : QObject(parent)
    , settings(settings)
{
    for (QScreen *screen : QGuiApplication::screens())
        cover(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &SaverScreens::slotScreenAdded);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &SaverScreens::slotScreenRemoved);
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &SaverScreens::slotEnd);
}

// At the screen's full geometry, task bars included, or on a Wayland compositor's overlay layer
// of the screen's output. Shown, the window is activated and raised where the program may ask
// for it: a window that held the focus before would otherwise keep the keys.
void SaverScreens::cover(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &SaverScreens::slotScreenGeometry,
            Qt::UniqueConnection);
    // A screen that mirrors another shows the other's window: a second window in the same place
    // would be drawn under the first, or over it, for nobody.
    const QSharedPointer<Qt1> mirrored = windowAt(screen->geometry());
    if (mirrored) {
        windows.insert(screen, mirrored);
        return;
    }
    QSharedPointer<Qt1> window(new Qt1(settings));
    QSurfaceFormat format = window->requestedFormat();
    format.setSwapInterval(hasPacedWindow() ? 0 : 1);
    window->setFormat(format);
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    const bool placedByCompositor = SaverLayerShell::place(window.data(), screen);
    // As showFullScreen(), but for its request for the focus.
    window->setWindowStates(Qt::WindowFullScreen);
    window->setVisible(true);
    if (!placedByCompositor) {
        window->requestActivate();
        window->raise();
    }
    windows.insert(screen, window);
}

QSharedPointer<Qt1> SaverScreens::windowAt(const QRect &geometry) const
{
    for (auto covered = windows.cbegin(); covered != windows.cend(); ++covered) {
        if (covered.key()->geometry() == geometry)
            return covered.value();
    }
    return {};
}

// The windows swap one after another on the one thread, and a driver with vsync on makes each
// swap wait for its display's next blank: with a wait on every screen, the refresh rate would be
// shared out among the screens (30 frames a second on each of two at 60 Hz, 20 on three), and the
// whole picture would slow down with it, as every motion advances by the frame. So one window
// waits, the first made, and the others swap at once: the frame timer paces every screen, and
// the one wait costs at most a refresh of the frame timer's 40 ms. A screen whose window swaps at
// once may show a frame torn where the swap falls inside its scan, on a full-screen display that
// no compositor stands between; under a compositor (Windows' own, most desktops') it does not,
// as the compositor shows the frame at its own blank.
bool SaverScreens::hasPacedWindow() const
{
    for (const QSharedPointer<Qt1> &window : windows) {
        if (window->requestedFormat().swapInterval() > 0)
            return true;
    }
    return false;
}

// A screen that comes as the saver ends has nothing left to hide.
void SaverScreens::slotScreenAdded(QScreen *screen)
{
    if (!ProgramEnd::isRequested())
        cover(screen);
}

// Qt would move the window to another screen, which has one already; a window that the screen
// shared with its mirror stays there.
void SaverScreens::slotScreenRemoved(QScreen *screen)
{
    const QSharedPointer<Qt1> window = windows.take(screen);
    QScreen *mirror = windows.key(window);
    if (mirror)
        window->setScreen(mirror);
}

// A full-screen window keeps its size where no window manager makes it follow its screen. A
// screen that leaves its mirror's place gets a window of its own, and one that comes to another
// screen's place gives its own up for that screen's.
void SaverScreens::slotScreenGeometry()
{
    QScreen *screen = qobject_cast<QScreen *>(sender());
    const QSharedPointer<Qt1> window = windows.take(screen);
    if (!window)
        return;
    QScreen *mirror = windows.key(window);
    if (mirror && mirror->geometry() != screen->geometry()) {
        window->setScreen(mirror);
        cover(screen);
    } else if (!mirror && windowAt(screen->geometry())) {
        cover(screen);
    } else {
        windows.insert(screen, window);
        window->setGeometry(screen->geometry());
    }
}

// As the event loop is left: the process ends right after it, and its windows would stay on their
// screens until the system took them down with it (see Platform::takeOffScreen).
void SaverScreens::slotEnd()
{
    for (const QSharedPointer<Qt1> &window : qAsConst(windows))
        Platform::instance().takeOffScreen(window->winId());
}
