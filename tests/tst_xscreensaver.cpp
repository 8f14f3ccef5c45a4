#include "harness/AnimatedScene.h"
#include "harness/BusyLoops.h"
#include "harness/DaemonActivation.h"
#include "harness/HackProcess.h"
#include "harness/SaverProcess.h"
#include "harness/XScreenSaverDaemon.h"
#include "harness/XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {
const int kWindowTimeoutMs = 60000; // an llvmpipe context starting on a loaded two-core machine
// The watchdog looks once a second and the daemon signals at once, so either ends the program
// within about a second and a half; the margin only catches one that hangs.
const int kExitTimeoutMs = 10000;
// The daemon runs its hack at nice 10, and beside two busy loops the hack gets about a tenth of a
// core; it must still end within a second of the daemon's signal. The margin is for a loaded
// test machine, not for a hack that tears itself down slowly: that took from 4 to over 30 s.
const int kEndAfterDeactivationMs = 2500;
const QRect kHost(123, 77, 301, 187);
const QSize kResizableScreen(1280, 720);

// As XScreenSaver writes window ids: "0x" and upper-case hex digits.
QString hexId(quintptr id)
{
    return QStringLiteral("0x") + QString::number(id, 16).toUpper();
}

// What the daemon reads from ~/.xscreensaver: the one hack is program, started only on
// command (no idle timeout reached during a test, no lock, no fading, no splash).
bool writeDaemonSettings(const QString &home, const QString &program)
{
    QFile file(QDir(home).filePath(QStringLiteral(".xscreensaver")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString settings = QStringLiteral(
        "timeout:\t2:00:00\n"
        "cycle:\t0:00:00\n"
        "lock:\tFalse\n"
        "fade:\tFalse\n"
        "unfade:\tFalse\n"
        "splash:\tFalse\n"
        "dpmsEnabled:\tFalse\n"
        "grabDesktopImages:\tFalse\n"
        "mode:\tone\n"
        "selected:\t0\n"
        "programs:\tGL: \"Tellorin\" %1 --root \\n\\\n"
        "\n").arg(program);
    return file.write(settings.toLocal8Bit()) > 0;
}

// The daemon stops the hack by ending the process that started it, so the hack ends as an
// orphan; this test process is a subreaper and adopts it. Waits for its end and takes its
// wait status; false if it was not adopted or did not end in time.
bool waitForAdoptedExit(qint64 pid, int &status)
{
    return QTest::qWaitFor([pid, &status] { return waitpid(pid_t(pid), &status, WNOHANG) == pid; },
                           kExitTimeoutMs);
}

// Once resize has taken each size in turn, the hack's window inside parent fills that size,
// placed at origin, and shows the scene there. A failure is recorded, and ends the loop.
void checkFollows(const XDisplay &display, quintptr parent, const QPoint &origin, const QList<QSize> &sizes,
                  const std::function<bool(const QSize &)> &resize)
{
    for (const QSize &size : sizes) {
        QVERIFY(resize(size));
        const QRect resized(origin, size);
        QTRY_COMPARE_WITH_TIMEOUT(display.viewableChildOf(parent).geometry, resized, kWindowTimeoutMs);
        QVERIFY2(AnimatedScene::waitFor(display, resized, kWindowTimeoutMs),
                 qPrintable(QStringLiteral("no scene at %1x%2").arg(size.width()).arg(size.height())));
    }
}
} // namespace

// The program as an XScreenSaver hack: started by the real daemon, by the settings program's
// command line in a preview pane, and with the daemon's environment.
class TestXScreenSaver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void embedsIntoHost_data();
    void embedsIntoHost();
    void runsUnderDaemon_data();
    void runsUnderDaemon();
};

void TestXScreenSaver::initTestCase()
{
    QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestXScreenSaver::embedsIntoHost_data()
{
    // "<hex>" and "<decimal>" stand for the host's id written so.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("hackWindow"); // $XSCREENSAVER_WINDOW, not set when empty
    QTest::addColumn<QList<QSize>>("resizes"); // the host's sizes after it was first filled

    const QList<QSize> none;
    QTest::newRow("--window-id in hex") << QStringList{"--window-id", "<hex>"} << QString() << none;
    QTest::newRow("-window-id in hex") << QStringList{"-window-id", "<hex>"} << QString() << none;
    QTest::newRow("the settings program's command") << QStringList{"--root", "--window-id", "<hex>"} << "<hex>"
                                                    << none;
    QTest::newRow("--root, XSCREENSAVER_WINDOW in hex") << QStringList{"--root"} << "<hex>" << none;
    QTest::newRow("-root, XSCREENSAVER_WINDOW in decimal") << QStringList{"-root"} << "<decimal>" << none;
    // A daemon resizes its window with the screen; the program follows it both ways.
    const QList<QSize> grownAndShrunk{QSize(640, 400), QSize(200, 150)};
    QTest::newRow("--window-id, host resized") << QStringList{"--window-id", "<hex>"} << QString() << grownAndShrunk;
    QTest::newRow("--root, host resized") << QStringList{"--root"} << "<hex>" << grownAndShrunk;
}

// The program fills the host, draws the scene there, fills it again and draws there at every
// new size, and ends once the host is destroyed.
void TestXScreenSaver::embedsIntoHost()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, hackWindow);
    QFETCH(QList<QSize>, resizes);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const quintptr host = session.makeHost(kHost);
    const auto writeId = [host](QString text) {
        return text.replace(QStringLiteral("<hex>"), hexId(host)).replace(QStringLiteral("<decimal>"), QString::number(host));
    };
    for (QString &argument : arguments)
        argument = writeId(argument);

    SaverProcess saver(session.server.display());
    if (!hackWindow.isEmpty())
        saver.setEnvironmentValue(QStringLiteral("XSCREENSAVER_WINDOW"), writeId(hackWindow));
    QVERIFY2(saver.start(arguments), qPrintable(saver.errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(display.viewableChildOf(host).id != 0, saver.standardError().constData(),
                              kWindowTimeoutMs);
    QCOMPARE(display.viewableChildOf(host).geometry, kHost);
    QVERIFY(AnimatedScene::waitFor(display, kHost, kWindowTimeoutMs));

    checkFollows(display, host, kHost.topLeft(), resizes, [&display, host](const QSize &size) {
        display.resizeWindow(host, size);
        return true;
    });
    if (QTest::currentTestFailed())
        return;

    display.destroyWindow(host);
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(QFile::exists(saver.settingsPath()));
}

void TestXScreenSaver::runsUnderDaemon_data()
{
    QTest::addColumn<int>("busyLoops");       // CPU-bound processes beside the daemon
    QTest::addColumn<QList<QSize>>("resizes"); // resolution changes while the hack runs

    QTest::newRow("quiet machine") << 0 << QList<QSize>();
    QTest::newRow("two busy loops") << 2 << QList<QSize>();
    QTest::newRow("screen resized both ways") << 0 << QList<QSize>{QSize(1600, 1200), QSize(1024, 768)};
}

// The daemon, as an ordinary user, with Tellorin as its only hack: activated on command, it
// shows the scene over the whole screen; deactivated, it stops the hack, which ends cleanly
// and leaves its settings file.
void TestXScreenSaver::runsUnderDaemon()
{
    QFETCH(int, busyLoops);
    QFETCH(QList<QSize>, resizes);

    XSession session;
    QVERIFY2(resizes.isEmpty() ? session.start() : session.startResizable(kResizableScreen),
             qPrintable(session.errorString()));
    const XDisplay &display = *session.display;
    XServer &server = session.server;
    const QRect screen(QPoint(0, 0), display.rootSize());

    QTemporaryDir programFolder;
    QTemporaryDir home;
    QVERIFY(programFolder.isValid() && home.isValid());
    const QString program = SaverProcess::copyForOthers(programFolder.path());
    QVERIFY(!program.isEmpty());
    QVERIFY(writeDaemonSettings(home.path(), program));
    SaverProcess::openToEveryone(home.path());

    XScreenSaverDaemon daemon(server.display(), home.path());
    QVERIFY2(daemon.start(), daemon.output().constData());

    const BusyLoops busy(busyLoops);
    QCOMPARE(busy.count(), busyLoops);
    DaemonActivation activation;
    activation.showScene(display, screen, program, [&daemon] { return daemon.command({"-activate"}); },
                         [&daemon] { return daemon.output(); }, kWindowTimeoutMs);
    if (QTest::currentTestFailed())
        return;
    const HackProcess &hack = activation.hack;
    const quintptr daemonWindow = activation.window;

    // The daemon resizes its window with the screen, and the hack follows it.
    checkFollows(display, daemonWindow, QPoint(0, 0), resizes,
                 [&server](const QSize &size) { return server.resizeScreen(size); });
    if (QTest::currentTestFailed())
        return;

    QElapsedTimer sinceDeactivation;
    sinceDeactivation.start();
    QCOMPARE(daemon.command({"-deactivate"}), 0);
    int status = 0;
    QVERIFY2(waitForAdoptedExit(hack.pid, status), daemon.output().constData());
    const qint64 end = sinceDeactivation.elapsed();
    qInfo("the hack ended %lld ms after the daemon was deactivated", end);
    QVERIFY2(end <= kEndAfterDeactivationMs, qPrintable(QStringLiteral("ended after %1 ms").arg(end)));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFile::exists(QDir(programFolder.path()).filePath(QStringLiteral("Tellorin.ini"))));

    QVERIFY(daemon.stop());
}

QTEST_GUILESS_MAIN(TestXScreenSaver)
#include "tst_xscreensaver.moc"
