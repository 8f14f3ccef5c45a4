#include "app/SaverScreens.h"

#include "app/ProgramEnd.h"
#include "app/Qt1.h"
#include "platform/Platform.h"
#include "platform/SaverLayerShell.h"

#include <QGuiApplication>
#include <QScreen>

SaverScreens::SaverScreens(QObject *parent)
    : QObject(parent)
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
    QSharedPointer<Qt1> window(new Qt1);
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
    connect(screen, &QScreen::geometryChanged, this, &SaverScreens::slotScreenGeometry);
}

// A screen that comes as the saver ends has nothing left to hide.
void SaverScreens::slotScreenAdded(QScreen *screen)
{
    if (!ProgramEnd::isRequested())
        cover(screen);
}

// Qt would move the window to another screen, which has one already.
void SaverScreens::slotScreenRemoved(QScreen *screen)
{
    windows.remove(screen);
}

// A full-screen window keeps its size where no window manager makes it follow its screen.
void SaverScreens::slotScreenGeometry()
{
    QScreen *screen = qobject_cast<QScreen *>(sender());
    const QSharedPointer<Qt1> window = windows.value(screen);
    if (window)
        window->setGeometry(screen->geometry());
}

// Once the event loop is left the windows are destroyed one after the other, each writing the
// settings and freeing its OpenGL resources: each would stay on its screen until its turn came.
void SaverScreens::slotEnd()
{
    for (const QSharedPointer<Qt1> &window : qAsConst(windows))
        Platform::instance().takeOffScreen(window->winId());
}
