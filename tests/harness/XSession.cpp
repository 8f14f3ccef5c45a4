/*
 * Five ways to start the private X server all pass their result to connect(), which opens the
 * harness's client only if the server came up. The reason for the latest failure stays in error,
 * and a later success clears it.
 */
#include "harness/XSession.h"

bool XSession::start(int screens)
{
    return connect(server.start(screens));
}

bool XSession::startOneScreen(const QSize &size)
{
    return connect(server.startOneScreen(size));
}

bool XSession::startResizable(const QSize &size)
{
    return connect(server.startResizable(size));
}

bool XSession::startScreens(const QList<QSize> &sizes)
{
    return connect(server.startScreens(sizes));
}

bool XSession::startOutputs(const QList<QRect> &outputs)
{
    return connect(server.startOutputs(outputs));
}

bool XSession::openOwnConnection()
{
    own = XDisplay::openConnection(server.display());
    error = own ? QString() : QStringLiteral("no connection of the test's own to %1").arg(server.display());
    return own != nullptr;
}

// Needs a successful start first: display is null until connect() sets it.
quintptr XSession::makeHost(const QRect &area)
{
    return display->createHostWindow(area.width(), area.height(), area.x(), area.y());
}

QString XSession::errorString() const { return error; }

bool XSession::connect(bool started)
{
    if (!started) {
        error = server.errorString();
        return false;
    }
    // A refused connection still leaves a client here, one whose isOpen() is false.
    display.reset(new XDisplay(server.display()));
    error = display->isOpen() ? QString() : QStringLiteral("no connection to %1").arg(server.display());
    return display->isOpen();
}
