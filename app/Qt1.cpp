#include "app/Qt1.h"

#include "app/ProgramEnd.h"
#include "platform/Platform.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

Qt1::Qt1(const SettingsStore::Values &settings, QWindow *parent)
    : QtSolar1(settings, parent)
    , iMouseMove(0)
{
    setCursor(QCursor(Qt::BlankCursor));
    Platform::instance().setSaverRunning(true);
    Platform::instance().keepDisplayPowerTimeouts(true);
}

void Qt1::mousePressEvent(QMouseEvent *event)
{
    QtSolar1::mousePressEvent(event);
    ProgramEnd::request();
}

// On X11 the wheel is buttons 4 and 5, which Qt hands over as wheel events, not presses.
void Qt1::wheelEvent(QWheelEvent *event)
{
    QtSolar1::wheelEvent(event);
    ProgramEnd::request();
}

void Qt1::mouseMoveEvent(QMouseEvent *event)
{
    QtSolar1::mouseMoveEvent(event);
    ++iMouseMove;
    if (iMouseMove > mouseMovesTolerated)
        ProgramEnd::request();
}

// Any key, a modifier pressed alone included.
void Qt1::keyPressEvent(QKeyEvent *event)
{
    QtSolar1::keyPressEvent(event);
    ProgramEnd::request();
}

// A window the system asks to close ends the saver on every screen. It stays until main
// destroys it with the others, after the event loop.
bool Qt1::event(QEvent *event)
{
    if (event->type() != QEvent::Close)
        return QtSolar1::event(event);
    event->ignore();
    ProgramEnd::request();
    return true;
}
