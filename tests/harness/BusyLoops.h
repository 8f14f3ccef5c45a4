#ifndef BUSYLOOPS_H
#define BUSYLOOPS_H

#include <QList>

#include <sys/types.h>

// CPU-bound processes of a test's own at the ordinary priority, spinning until the object goes:
// the busy machine (a build on every core) beside which a program must still keep its times.
// Each is killed with the test process even if that crashes.
//
//     const BusyLoops busy(2);
class BusyLoops
{
public:
    explicit BusyLoops(int count);
    ~BusyLoops();
    BusyLoops(const BusyLoops &) = delete;
    BusyLoops &operator=(const BusyLoops &) = delete;

    // How many are spinning.
    int count() const;

private:
    QList<pid_t> pids;
};

#endif
