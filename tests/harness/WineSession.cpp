/*
 * Brings up the X server first, because the Wine prefix is made for its display.
 */
#include "harness/WineSession.h"

bool WineSession::start(int screens)
{
    if (!XSession::start(screens))
        return false;
    wine.reset(new WinePrefix(server.display()));
    error = wine->errorString();
    return wine->isValid();
}
