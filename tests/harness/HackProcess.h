#ifndef HACKPROCESS_H
#define HACKPROCESS_H

#include <QString>
#include <QtGlobal>

// A program that a saver daemon started, seen from outside through /proc: the daemon owns the
// process, the test only finds it and reads the window the daemon handed it.
//
//     HackProcess hack;
//     QTRY_VERIFY((hack = HackProcess::find(program)).hasWindow());
//     bool isId = false;
//     const quintptr window = hack.window(&isId);
struct HackProcess
{
    // The process whose executable is program (links followed), pid 0 while there is none, with
    // its XSCREENSAVER_WINDOW. That is empty for a moment after the process appears: exec names
    // the new executable before it sets up the environment, so a test waits for hasWindow()
    // rather than looking once.
    static HackProcess find(const QString &program);

    bool hasWindow() const;
    // The window's id. XScreenSaver and MATE's daemon both write it as "0x" and hex digits
    // (printf's 0x%lX and 0x%X); a decimal id read as hex would name another window, so any
    // other text is no id: *ok false and 0.
    quintptr window(bool *ok) const;

    qint64 pid = 0;
    QString windowText; // XSCREENSAVER_WINDOW as the daemon wrote it
};

#endif
