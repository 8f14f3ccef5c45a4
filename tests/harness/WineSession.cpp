/*
 * Starts the X server and client first, then builds the Wine prefix on that server's display,
 * passing on any failure reason.
 */
#include "harness/WineSession.h"

bool WineSession::start(int screens)
{
    return withPrefix(XSession::start(screens));
}

bool WineSession::startScreens(const QList<QSize> &sizes)
{
    return withPrefix(XSession::startScreens(sizes));
}

bool WineSession::withPrefix(bool started)
{
    if (!started)
        return false;
    wine.reset(new WinePrefix(server.display()));
    error = wine->errorString();
    return wine->isValid();
}
