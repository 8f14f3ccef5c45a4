#ifndef WINDOWTIMEOUT_H
#define WINDOWTIMEOUT_H

// How long a test waits for a program's first window, in every test: the slowest start any of
// them sees, Wine's own start and the program's llvmpipe contexts on a loaded two-core machine,
// sets it. It is a deadline, never a measure: a window that comes sooner ends the wait sooner,
// so the Linux program's waits lose nothing by the Windows program's longer start.
const int kWindowTimeoutMs = 90000;

#endif
