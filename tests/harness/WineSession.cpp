#include "harness/WineSession.h"

bool WineSession::start(int screens)
{
    if (!server.start(screens)) {
        error = server.errorString();
        return false;
    }
    display.reset(new XDisplay(server.display()));
    if (!display->isOpen()) {
        error = QStringLiteral("no connection to %1").arg(server.display());
        return false;
    }
    wine.reset(new WinePrefix(server.display()));
    error = wine->errorString();
    return wine->isValid();
}

QString WineSession::errorString() const { return error; }
