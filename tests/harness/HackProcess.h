#ifndef HACKPROCESS_H
#define HACKPROCESS_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A program that a saver daemon started, seen from outside through /proc: the daemon owns the
// process, the test only finds it and reads what the daemon handed it.
//
//     qint64 hack = 0;
//     QTRY_VERIFY((hack = HackProcess::find(program)) != 0);
//     HackProcess::environmentValue(hack, "XSCREENSAVER_WINDOW");
class HackProcess
{
public:
    // The process whose executable is program (links followed), or 0 while there is none.
    static qint64 find(const QString &program);
    // One variable of a running process's environment, empty if it has none.
    static QString environmentValue(qint64 pid, const QByteArray &name);
};

#endif
