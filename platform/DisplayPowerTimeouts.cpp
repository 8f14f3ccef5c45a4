/*
 * Finds the power level due by testing the deepest state first, so the first match wins.
 */
#include "platform/DisplayPowerTimeouts.h"

namespace {
bool passed(unsigned timeout, unsigned long idleSeconds)
{
    return timeout != 0 && idleSeconds >= timeout;
}
} // namespace

DisplayPowerTimeouts::DisplayPowerTimeouts(unsigned standby, unsigned suspend, unsigned off)
    : iStandby(standby)
    , iSuspend(suspend)
    , iOff(off)
{
}

DisplayPowerTimeouts::Level DisplayPowerTimeouts::levelAfter(unsigned long idleSeconds) const
{
    // Standby 600, suspend 0, off 300: 400 idle seconds give Off, though standby has not passed.
    if (passed(iOff, idleSeconds))
        return Off;
    if (passed(iSuspend, idleSeconds))
        return Suspend;
    if (passed(iStandby, idleSeconds))
        return Standby;
    return On;
}
