/*
 * Takes a saver daemon's activation through its stages in order, each needing the one before: the
 * command succeeds, the hack has a window, that window's child covers the screen, the scene
 * animates. A failed check returns at once, with hack and window left as far as they got.
 */
#include "harness/DaemonActivation.h"

#include "harness/AnimatedScene.h"
#include "harness/XDisplay.h"

#include <QElapsedTimer>
#include <QRect>
#include <QtTest>

void DaemonActivation::showScene(const XDisplay &display, const QRect &screen, const QString &program,
                                 const std::function<int()> &activate,
                                 const std::function<QByteArray()> &daemonOutput, int timeoutMs)
{
    // Started before activate(), so the logged time includes the command itself.
    QElapsedTimer sinceActivation;
    sinceActivation.start();
    QCOMPARE(activate(), 0);
    QTRY_VERIFY2_WITH_TIMEOUT((hack = HackProcess::find(program)).hasWindow(), daemonOutput().constData(),
                              timeoutMs);
    bool isId = false;
    window = hack.window(&isId);
    QVERIFY2(isId, qPrintable(hack.windowText));
    QTRY_COMPARE_WITH_TIMEOUT(display.viewableChildOf(window).geometry, screen, timeoutMs);
    QVERIFY2(AnimatedScene::waitFor(display, screen, timeoutMs), daemonOutput().constData());
    qInfo("the scene showed %lld ms after the daemon was activated", sinceActivation.elapsed());
}
