#ifndef SWAPATBLANK_H
#define SWAPATBLANK_H

#include <QString>
#include <QtGlobal>

class SaverProcess;
class XDisplay;

// The tests' driver whose buffer swap waits for the next blank of a simulated display, as
// vendor drivers with vsync on do (tests/vsync): a library preloaded into the program, or into
// Wine, whose OpenGL calls the host's.
//
//     SwapAtBlank::preload(saver, 60);
//     QVERIFY(saver.start({"/s"}));
//     SwapAtBlank::checkKeepsPace(saver, server.display(), display, 1);
class SwapAtBlank
{
public:
    // Makes the program the saver starts swap at the blanks of a display of refreshHz; call
    // before start().
    static void preload(SaverProcess &saver, int refreshHz);
    // Whether the process has the library loaded: a test that measures with it must know.
    static bool isLoadedIn(qint64 pid);
    // Checks, as a test's verdict, that each of the count windows of the started saver, counted
    // from outside on display (the X server named server), keeps the saver's own pace of 25 frames a second with the library
    // loaded, and that the saver still runs; the caller reads QTest::currentTestFailed().
    static void checkKeepsPace(SaverProcess &saver, const QString &server, const XDisplay &display,
                               int count);
};

#endif
