#include "platform/SignalQuitter.h"

#include "harness/GuiTestMain.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {
const int kLoopTimeoutMs = 30000;   // only catches an event loop that never ends
const int kExitTimeoutMs = 10000;
const int kServerTimeoutS = 2; // the X server's own blanking, shortened to fit a test
const QRect kHost(40, 30, 320, 200);
const int kEndingTimeoutMs = 5000;
const int kHangUpMs = 3000; // several times what a signal takes to end the saver
// Set by the ending of endsAtOnceWhileTheLoopIsHeld; outlives the test, as the quitter's thread may.
std::atomic<bool> gEnded(false);

// The signal's disposition now: SIG_DFL, SIG_IGN or a handler.
void (*signalAction(int signal))(int)
{
    struct sigaction action = {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}
} // namespace

// SIGTERM, SIGINT and SIGHUP end the program as closing its windows would: in this process with
// plain windows, and in the built program in every mode; hangups ignored from the start (nohup)
// stay ignored.
class TestSignalQuitter : public QObject
{
    Q_OBJECT

private slots:
    void announcesSignal_data();
    void announcesSignal();
    void endsAtOnceWhileTheLoopIsHeld();
    void leavesIgnoredHangUpsIgnored();
    void endsProgramCleanly_data();
    void endsProgramCleanly();
    void outlivesItsTerminalUnderNohup();
};

void TestSignalQuitter::announcesSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("beforeListening"); // the signals come before the event loop is watched

    QTest::newRow("SIGTERM") << int(SIGTERM) << 1 << false;
    QTest::newRow("SIGINT") << int(SIGINT) << 1 << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << 1 << false;
    QTest::newRow("a burst of SIGTERM") << int(SIGTERM) << 5 << false;
    QTest::newRow("SIGTERM as the program starts") << int(SIGTERM) << 1 << true;
    QTest::newRow("SIGINT twice as the program starts") << int(SIGINT) << 2 << true;
    QTest::newRow("SIGHUP as the program starts") << int(SIGHUP) << 1 << true;
}

// Real signals to this process: the event loop hears of them once, those that came before it
// listened included, and once the quitter is gone the signal has its default action again.
void TestSignalQuitter::announcesSignal()
{
    QFETCH(int, signal);
    QFETCH(int, count);
    QFETCH(bool, beforeListening);

    const auto raise = [signal, count] {
        for (int i = 0; i < count; ++i)
            std::raise(signal);
    };
    int announced = 0;
    {
        SignalQuitter quitter;
        QVERIFY(signalAction(signal) != SIG_DFL);
        QVERIFY(!quitter.hasSignalled());
        if (beforeListening) {
            raise();
            QVERIFY(quitter.hasSignalled());
        }
        quitter.listen();
        connect(&quitter, &SignalQuitter::signalled, [&announced] {
            ++announced;
            QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
        });
        if (!beforeListening)
            QTimer::singleShot(0, raise);
        QTimer::singleShot(kLoopTimeoutMs, &quitter, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!quitter.hasSignalled());
    }
    QCOMPARE(announced, 1);
    QVERIFY(signalAction(signal) == SIG_DFL);
}

// Told to end at once, the quitter runs its ending on a signal while this thread is busy and
// its event loop is not running at all.
void TestSignalQuitter::endsAtOnceWhileTheLoopIsHeld()
{
    SignalQuitter quitter;
    quitter.endAtOnce([] { gEnded = true; });
    std::raise(SIGTERM);
    QElapsedTimer held;
    held.start();
    while (!gEnded && held.elapsed() < kEndingTimeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QVERIFY(gEnded);
}

// As nohup starts a program: a hangup neither reaches the event loop nor kills the process, and
// the quitter leaves the signal as it found it.
void TestSignalQuitter::leavesIgnoredHangUpsIgnored()
{
    std::signal(SIGHUP, SIG_IGN);
    const auto restore = qScopeGuard([] { std::signal(SIGHUP, SIG_DFL); });
    {
        SignalQuitter quitter;
        QVERIFY(signalAction(SIGHUP) == SIG_IGN);
        QVERIFY(signalAction(SIGTERM) != SIG_DFL);
        std::raise(SIGHUP);
        QVERIFY(!quitter.hasSignalled());
    }
    QVERIFY(signalAction(SIGHUP) == SIG_IGN);
}

void TestSignalQuitter::endsProgramCleanly_data()
{
    QTest::addColumn<QStringList>("arguments"); // "<host>" stands for a host window's id
    QTest::addColumn<bool>("hackWindow");       // $XSCREENSAVER_WINDOW names the host
    QTest::addColumn<int>("signal");

    QTest::newRow("/s, SIGTERM") << QStringList{"/s"} << false << int(SIGTERM);
    QTest::newRow("/s, SIGINT") << QStringList{"/s"} << false << int(SIGINT);
    QTest::newRow("/s, SIGHUP") << QStringList{"/s"} << false << int(SIGHUP);
    QTest::newRow("/p, SIGTERM") << QStringList{"/p", "<host>"} << false << int(SIGTERM);
    QTest::newRow("/p, SIGHUP") << QStringList{"/p", "<host>"} << false << int(SIGHUP);
    QTest::newRow("--root, SIGTERM") << QStringList{"--root"} << true << int(SIGTERM);
    QTest::newRow("--root, SIGHUP") << QStringList{"--root"} << true << int(SIGHUP);
    QTest::newRow("settings dialog, SIGTERM") << QStringList{} << false << int(SIGTERM);
    QTest::newRow("settings dialog, SIGINT") << QStringList{"/c"} << false << int(SIGINT);
    QTest::newRow("settings dialog, SIGHUP") << QStringList{"/c"} << false << int(SIGHUP);
}

// Status 0 and the settings file written, as at any normal end. The saver also gives the X
// server its own blanking back, which it held off while it ran.
void TestSignalQuitter::endsProgramCleanly()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, hackWindow);
    QFETCH(int, signal);

    XSession session;
    QVERIFY2(session.start() && session.openOwnConnection(), qPrintable(session.errorString()));
    const XDisplay &display = *session.display;
    const XDisplay::Connection &observer = session.own;
    XSetScreenSaver(observer.get(), kServerTimeoutS, kServerTimeoutS, PreferBlanking, AllowExposures);
    XSync(observer.get(), False);
    const quintptr host = session.makeHost(kHost);
    const bool inHost = hackWindow || arguments.contains(QStringLiteral("<host>"));
    arguments.replaceInStrings(QStringLiteral("<host>"), QString::number(host));
    const bool saver = arguments.value(0).compare(QLatin1String("/s"), Qt::CaseInsensitive) == 0;

    SaverProcess program(session.server.display());
    if (hackWindow)
        program.setEnvironmentValue(QStringLiteral("XSCREENSAVER_WINDOW"), QString::number(host));
    QVERIFY2(program.start(arguments), qPrintable(program.errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(display.showsWindowOf(program.pid(), inHost ? host : 0),
                              program.standardError().constData(), kWindowTimeoutMs);
    if (saver) {
        QTest::qWait(2 * kServerTimeoutS * 1000);
        QVERIFY(XDisplay::serverSaverState(observer.get()) != ScreenSaverOn);
    }

    QCOMPARE(kill(pid_t(program.pid()), signal), 0);
    QVERIFY(program.waitForExit(kExitTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFile::exists(program.settingsPath()));
    if (saver)
        QTRY_COMPARE_WITH_TIMEOUT(XDisplay::serverSaverState(observer.get()), ScreenSaverOn, 5 * kServerTimeoutS * 1000);
}

// The saver started with nohup from a terminal that then closes: it goes on, and SIGTERM still
// ends it cleanly.
void TestSignalQuitter::outlivesItsTerminalUnderNohup()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    SaverProcess program(session.server.display());
    program.setLauncher(QStringLiteral("nohup"));
    QVERIFY2(program.start({"/s"}), qPrintable(program.errorString()));
    QVERIFY2(session.display->waitForWindows(program.pid(), 1, kWindowTimeoutMs), program.standardError().constData());

    QCOMPARE(kill(pid_t(program.pid()), SIGHUP), 0);
    QVERIFY2(!program.waitForExit(kHangUpMs), program.standardError().constData());
    QVERIFY(!session.display->viewableWindowsOf(program.pid()).isEmpty());
    QCOMPARE(kill(pid_t(program.pid()), SIGTERM), 0);
    QVERIFY(program.waitForExit(kExitTimeoutMs));
    QCOMPARE(program.uncleanEnd(), QString());
}

TELLORIN_GUI_TEST_MAIN(TestSignalQuitter)
#include "tst_signalquitter.moc"
