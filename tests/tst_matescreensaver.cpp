#include "harness/BusyLoops.h"
#include "harness/DaemonActivation.h"
#include "harness/DebianPackage.h"
#include "harness/HackProcess.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const int kDaemonTimeoutMs = 30000;
// The daemon sends SIGTERM at once; the margin only catches a program that hangs.
const int kExitTimeoutMs = 10000;
// The daemon runs its theme at nice 10, and beside two busy loops the program gets about a tenth
// of a core; it must still end within a second of the daemon's signal. The margin is for a loaded
// test machine.
const int kEndAfterDeactivationMs = 2500;
const QString kProgram = QStringLiteral("/usr/bin/Tellorin");
// The daemon's name for a theme: the folder of its entry and the entry's file name.
const QString kTheme = QStringLiteral("screensavers-tellorin");

// The unprivileged user the daemon and its clients run as, like a desktop's own session.
QStringList asUser(const QString &program, const QStringList &arguments)
{
    return QStringList{"--pdeathsig", "KILL", "--reuid=nobody", "--regid=nogroup", "--clear-groups", program}
           + arguments;
}
} // namespace

// MATE's saver daemon, run by an ordinary user on a private X server and session bus with
// Tellorin, installed from its Debian package, as its only theme and locking off: activated,
// it runs Tellorin in its window; deactivated, it stops it, and Tellorin ends cleanly.
class TestMateScreensaver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void runsUnderDaemon_data();
    void runsUnderDaemon();

private:
    // Runs a client of the session as the user to its end; its exit code, or -1.
    int runClient(const QString &program, const QStringList &arguments);

    DebianPackage package;
    QProcessEnvironment session;
};

void TestMateScreensaver::initTestCase()
{
    QVERIFY2(package.build(), qPrintable(package.errorString()));
    QVERIFY2(package.install(), qPrintable(package.errorString()));
}

void TestMateScreensaver::cleanupTestCase()
{
    QVERIFY2(package.purge(), qPrintable(package.errorString()));
    const QStringList left = package.leftovers();
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left behind: ") + left.join(QStringLiteral(", "))));
}

int TestMateScreensaver::runClient(const QString &program, const QStringList &arguments)
{
    QProcess client;
    client.setProcessEnvironment(session);
    client.start(QStringLiteral("setpriv"), asUser(program, arguments));
    if (!client.waitForFinished(kDaemonTimeoutMs) || client.exitStatus() != QProcess::NormalExit)
        return -1;
    return client.exitCode();
}

void TestMateScreensaver::runsUnderDaemon_data()
{
    QTest::addColumn<int>("busyLoops"); // CPU-bound processes beside the daemon

    QTest::newRow("quiet machine") << 0;
    QTest::newRow("two busy loops") << 2;
}

void TestMateScreensaver::runsUnderDaemon()
{
    QFETCH(int, busyLoops);

    XSession xSession;
    QVERIFY2(xSession.start(), qPrintable(xSession.errorString()));
    const XDisplay &display = *xSession.display;
    const QRect screen(QPoint(0, 0), display.rootSize());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    SaverProcess::openToEveryone(home.path());

    // The bus starts dconf's service, which keeps the settings under the HOME the bus had.
    session = QProcessEnvironment::systemEnvironment();
    session.insert(QStringLiteral("DISPLAY"), xSession.server.display());
    session.insert(QStringLiteral("HOME"), home.path());
    session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The entry shows only on the desktops that run such themes.
    session.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("MATE"));
    session.remove(QStringLiteral("XDG_CONFIG_HOME"));
    session.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    session.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess bus;
    bus.setProcessEnvironment(session);
    bus.start(QStringLiteral("setpriv"), asUser(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"}));
    QVERIFY(bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), kDaemonTimeoutMs);
    session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(bus.readLine().trimmed()));

    const QList<QStringList> settings{{"mode", "single"},
                                      {"themes", QStringLiteral("['%1']").arg(kTheme)},
                                      {"lock-enabled", "false"},
                                      {"idle-activation-enabled", "false"}};
    for (const QStringList &setting : settings)
        QCOMPARE(runClient(QStringLiteral("gsettings"), QStringList{"set", "org.mate.screensaver"} + setting), 0);

    // The daemon reaps the programs it starts; strace, watching it from outside, reports how
    // each of them ended.
    const QString exits = home.filePath(QStringLiteral("exits"));
    QProcess daemon;
    daemon.setProcessEnvironment(session);
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start(QStringLiteral("setpriv"),
                 asUser(QStringLiteral("strace"), {"--seccomp-bpf", "-f", "-q", "-e", "trace=none", "-e", "signal=none",
                                                   "-o", exits, "mate-screensaver", "--no-daemon", "--debug"}));
    QVERIFY(daemon.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(runClient(QStringLiteral("mate-screensaver-command"), {"--query"}) == 0,
                              daemon.readAll().constData(), kDaemonTimeoutMs);

    const BusyLoops busy(busyLoops);
    QCOMPARE(busy.count(), busyLoops);
    DaemonActivation activation;
    activation.showScene(display, screen, kProgram,
                         [this] { return runClient(QStringLiteral("mate-screensaver-command"), {"--activate"}); },
                         [&daemon] { return daemon.readAll(); }, kWindowTimeoutMs);
    if (QTest::currentTestFailed())
        return;
    const HackProcess &hack = activation.hack;

    QElapsedTimer sinceDeactivation;
    sinceDeactivation.start();
    QCOMPARE(runClient(QStringLiteral("mate-screensaver-command"), {"--deactivate"}), 0);
    const QRegularExpression ended(QStringLiteral("^%1 +\\+\\+\\+ (.*) \\+\\+\\+$").arg(hack.pid),
                                   QRegularExpression::MultilineOption);
    QRegularExpressionMatch end;
    const auto readEnd = [&] {
        QFile file(exits);
        return file.open(QIODevice::ReadOnly) && (end = ended.match(QString::fromLocal8Bit(file.readAll()))).hasMatch();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(readEnd(), daemon.readAll().constData(), kExitTimeoutMs);
    const qint64 endMs = sinceDeactivation.elapsed();
    qInfo("the program ended %lld ms after the daemon was deactivated", endMs);
    QVERIFY2(endMs <= kEndAfterDeactivationMs, qPrintable(QStringLiteral("ended after %1 ms").arg(endMs)));
    QCOMPARE(end.captured(1), QStringLiteral("exited with 0"));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".config/Tellorin/Tellorin.ini"))));

    QCOMPARE(runClient(QStringLiteral("mate-screensaver-command"), {"--exit"}), 0);
    QVERIFY(daemon.waitForFinished(kDaemonTimeoutMs));
    bus.terminate();
    QVERIFY(bus.waitForFinished(kDaemonTimeoutMs));
}

QTEST_GUILESS_MAIN(TestMateScreensaver)
#include "tst_matescreensaver.moc"
