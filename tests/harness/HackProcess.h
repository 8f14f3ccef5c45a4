#ifndef HACKPROCESS_H
#define HACKPROCESS_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A program that a saver daemon started, seen from outside through /proc: the daemon owns the
// process, the test only finds it and reads what the daemon handed it.
//
//     qint64 hack = 0;
//     QString window;
//     QTRY_VERIFY((hack = HackProcess::find(program)) != 0
//                 && !(window = HackProcess::environmentValue(hack, "XSCREENSAVER_WINDOW")).isEmpty());
class HackProcess
{
public:
    // The process whose executable is program (links followed), or 0 while there is none.
    static qint64 find(const QString &program);
    // One variable of a running process's environment, empty if it has none, and also for a
    // moment after the process appears: exec names the new executable before it sets up the
    // environment, so a test waits for the variable rather than reading it once.
    static QString environmentValue(qint64 pid, const QByteArray &name);
};

#endif
