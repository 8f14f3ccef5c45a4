#include "harness/BusyLoops.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Only what is safe in the child of a process with threads: no allocation, no locks.
[[noreturn]] void spin()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}
} // namespace

BusyLoops::BusyLoops(int count)
{
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0)
            spin();
        if (pid > 0)
            pids << pid;
    }
}

BusyLoops::~BusyLoops()
{
    for (pid_t pid : qAsConst(pids)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

int BusyLoops::count() const
{
    return pids.size();
}
