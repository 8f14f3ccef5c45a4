#ifndef XSCREENSAVERDAEMON_H
#define XSCREENSAVERDAEMON_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The real XScreenSaver daemon on a test's X server, run as an ordinary user (nobody:nogroup,
// under `setpriv --pdeathsig KILL`) with a home of the test's own, where it reads .xscreensaver;
// no splash screen. The destructor stops it if it still runs.
//
//     XScreenSaverDaemon daemon(session.server.display(), home.path());
//     QVERIFY2(daemon.start(), daemon.output().constData());
//     QCOMPARE(daemon.command({"-activate"}), 0);
class XScreenSaverDaemon
{
public:
    XScreenSaverDaemon(const QString &display, const QString &home);
    ~XScreenSaverDaemon();
    XScreenSaverDaemon(const XScreenSaverDaemon &) = delete;
    XScreenSaverDaemon &operator=(const XScreenSaverDaemon &) = delete;

    // A folder where the daemon looks for its hacks before the rest of PATH, as for a program
    // installed in /usr/bin; call before start().
    void prependToPath(const QString &folder);
    // Starts the daemon and waits until it answers xscreensaver-command; false if it did not.
    bool start();
    // Runs xscreensaver-command with the arguments against the daemon: its exit code, or -1 if it
    // did not end in time.
    int command(const QStringList &arguments) const;
    // Stops the daemon; true once it has ended.
    bool stop();
    // What the daemon has written so far, standard output and error together.
    QByteArray output();

private:
    QProcessEnvironment environment;
    QProcess daemon;
    QByteArray written;
};

#endif
