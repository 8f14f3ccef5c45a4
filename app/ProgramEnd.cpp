/*
 * A one-way flag lets only the first request run the shutdown steps.
 */
#include "app/ProgramEnd.h"

#include "platform/Platform.h"
#include "render/QtSolar.h"

#include <QCoreApplication>

namespace {
bool gRequested = false;
} // namespace

void ProgramEnd::request(int code)
{
    if (gRequested)
        return;
    // Set before the calls below, so a request they cause returns at once.
    gRequested = true;
    QtSolar::stopDrawing();
    Platform::instance().setSaverRunning(false);
    Platform::instance().keepDisplayPowerTimeouts(false);
    QCoreApplication::exit(code);
}

bool ProgramEnd::isRequested()
{
    return gRequested;
}
