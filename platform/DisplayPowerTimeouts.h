#ifndef DISPLAYPOWERTIMEOUTS_H
#define DISPLAYPOWERTIMEOUTS_H

// The times without input after which a system puts the monitor into each of its power-saving
// states, as the X server's DPMS settings give them: seconds, 0 for a state that is not used.
class DisplayPowerTimeouts
{
public:
    // In DPMS's order (and with its numbers): each saves more power than the one before.
    enum Level { On, Standby, Suspend, Off };

    DisplayPowerTimeouts(unsigned standby, unsigned suspend, unsigned off);

    // The state the monitor is due to be in after idleSeconds without input: the deepest one
    // whose timeout is used and has passed. The timeouts need not be in order; each counts alone.
    Level levelAfter(unsigned long idleSeconds) const;

private:
    unsigned iStandby;
    unsigned iSuspend;
    unsigned iOff;
};

#endif
