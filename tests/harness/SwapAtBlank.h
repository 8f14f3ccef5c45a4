#ifndef SWAPATBLANK_H
#define SWAPATBLANK_H

#include <QtGlobal>

class SaverProcess;

// The tests' driver whose buffer swap waits for the next blank of a simulated display, as
// vendor drivers with vsync on do (tests/vsync): a library preloaded into the program, or into
// Wine, whose OpenGL calls the host's.
//
//     SwapAtBlank::preload(saver, 60);
//     QVERIFY(saver.start({"/s"}));
//     QVERIFY(SwapAtBlank::isLoadedIn(saver.pid()));
class SwapAtBlank
{
public:
    // Makes the program the saver starts swap at the blanks of a display of refreshHz; call
    // before start().
    static void preload(SaverProcess &saver, int refreshHz);
    // Whether the process has the library loaded: a test that measures with it must know.
    static bool isLoadedIn(qint64 pid);
};

#endif
