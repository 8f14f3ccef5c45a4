#ifndef DAEMONACTIVATION_H
#define DAEMONACTIVATION_H

#include "harness/HackProcess.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QRect;
class XDisplay;

// A saver daemon's activation as a test of the real daemon sees it from outside: the daemon told
// to activate, its hack found with the window the daemon handed it, that window's child grown over
// the screen and the animated scene on it. The checks are QTest's, made for the calling test:
// after one fails, QTest::currentTestFailed() is true and the test returns.
//
//     DaemonActivation activation;
//     activation.showScene(display, screen, program, [&daemon] { return daemon.command({"-activate"}); },
//                          [&daemon] { return daemon.output(); }, 60000);
//     if (QTest::currentTestFailed())
//         return;
struct DaemonActivation
{
    // activate tells the daemon and gives its exit status; daemonOutput, what the daemon has
    // said, goes with a failure. Logs how long the scene took to show.
    void showScene(const XDisplay &display, const QRect &screen, const QString &program,
                   const std::function<int()> &activate, const std::function<QByteArray()> &daemonOutput,
                   int timeoutMs);

    HackProcess hack;
    quintptr window = 0; // the daemon's window for the hack
};

#endif
