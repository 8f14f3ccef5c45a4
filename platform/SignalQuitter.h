#ifndef SIGNALQUITTER_H
#define SIGNALQUITTER_H

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into the program's ordinary end, announced by signalled() from
// the event loop, so that main returns 0 and the windows go in order, the system's saver handed
// back. XScreenSaver stops a hack with SIGTERM alone, and a terminal that closes or a session that
// ends sends SIGHUP; the default actions would kill the program with nothing handed back. Hangups
// that the program was started to ignore (nohup) stay ignored. A signal handler may not call Qt,
// so the handler only writes a byte into a socket pair whose other end the event loop watches. The handlers are held from construction on,
// which needs no application object: made first thing, the quitter keeps a signal that comes
// while the program starts until the loop can take it. One instance at a time; signals that
// arrive once the loop has ended are ignored.
//
// Written once per system, as the platform layer is: SignalQuitterPosix.cpp, and
// SignalQuitterWindows.cpp for Windows, which ends a screen saver through its windows and never
// by signal, so that there the quitter holds nothing, hasSignalled() is false and signalled()
// never comes.
class SignalQuitter : public QObject
{
    Q_OBJECT

public:
    explicit SignalQuitter(QObject *parent = nullptr);
    ~SignalQuitter() override;

    // Once the application object exists: from now on the event loop takes the signals, those
    // that came before included.
    void listen();
    // True when a signal has come that the event loop has not taken yet.
    bool hasSignalled() const;

    // From now on a signal runs ending on a thread of its own, however long the event loop is
    // held up; ending must not touch the GUI, and ends the process.
    void endAtOnce(const std::function<void()> &ending);

signals:
    // Once for every signal or burst of signals the event loop takes.
    void signalled();

private slots:
    void slotSignal();

private:
    static void handleSignal(int signal);

    static int iSignalWrite; // the end the handler writes to
    int iSignalRead;
    QSocketNotifier *pNotifier;
};

#endif
