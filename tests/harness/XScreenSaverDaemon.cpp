/*
 * Runs xscreensaver as an unprivileged child process and talks to it through xscreensaver-command.
 * Both get the same environment, so they meet on one display and home. start() copies that
 * environment into the daemon's process, so later changes reach only the commands. Each command is
 * a short process of its own, and start() uses one to find out when the daemon is ready.
 */
#include "harness/XScreenSaverDaemon.h"

#include <QTest>

namespace {
const int kDaemonTimeoutMs = 30000;
} // namespace

XScreenSaverDaemon::XScreenSaverDaemon(const QString &display, const QString &home)
    : environment(QProcessEnvironment::systemEnvironment())
{
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // root's runtime folder is not nobody's; Qt falls back to one of its own.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    daemon.setProcessChannelMode(QProcess::MergedChannels);
}

XScreenSaverDaemon::~XScreenSaverDaemon()
{
    // A daemon that outlasts the timeout after the terminate request is killed.
    if (daemon.state() != QProcess::NotRunning && !stop())
        daemon.kill();
}

void XScreenSaverDaemon::prependToPath(const QString &folder)
{
    // A folder prepended later is searched before those prepended earlier.
    environment.insert(QStringLiteral("PATH"), folder + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
}

bool XScreenSaverDaemon::start()
{
    daemon.setProcessEnvironment(environment);
    daemon.start(QStringLiteral("setpriv"), {"--pdeathsig", "KILL", "--reuid=nobody", "--regid=nogroup",
                                             "--clear-groups", "xscreensaver", "-no-splash"});
    // waitForStarted() only shows that setpriv was launched, hence the second wait.
    return daemon.waitForStarted()
           && QTest::qWaitFor([this] { return command({"-version"}) == 0; }, kDaemonTimeoutMs);
}

int XScreenSaverDaemon::command(const QStringList &arguments) const
{
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral("xscreensaver-command"), arguments);
    if (!client.waitForFinished(kDaemonTimeoutMs) || client.exitStatus() != QProcess::NormalExit)
        return -1;
    return client.exitCode();
}

bool XScreenSaverDaemon::stop()
{
    daemon.terminate();
    return daemon.waitForFinished(kDaemonTimeoutMs);
}

QByteArray XScreenSaverDaemon::output()
{
    // readAll() hands over each byte once, so written keeps the earlier output for later calls.
    written += daemon.readAll();
    return written;
}
