#include "harness/BusyLoops.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <X11/keysym.h>

namespace {
// Only catches a program that hangs: beside the busy loops an end that waits for the textures
// being read may take seconds.
const int kExitTimeoutMs = 30000;
const int kRepeatMs = 500; // input sent before any window shows is missed: it is sent again
const int kHandlerTimeoutMs = 30000; // the program's first lines, beside the busy loops
const QRect kHost(40, 30, 320, 200);
const QSize kResizable(1280, 720);
const QSize kResized(1024, 768);
const char kNoOpenGL[] = "Tellorin: OpenGL could not be started";
// A host destroyed before the program first looked for it is a handle that names no window.
const char kNoHost[] = "Tellorin: no window ";

// What ends the program, and what the test does to it first.
enum Event {
    Key,           // a key, again and again until the program ends
    Click,         // a mouse button, likewise
    Escape,        // the Escape key, likewise (the settings dialog)
    Terminate,     // SIGTERM, once
    Interrupt,     // SIGINT, once
    HangUp,        // SIGHUP, once: the terminal closed, the session ended
    HostGone,      // the preview's host window destroyed, once
    ScreenResized, // the screen's resolution changed, then keys as for Key
};

int signalOf(Event event)
{
    return event == Terminate ? SIGTERM : event == Interrupt ? SIGINT : SIGHUP;
}
} // namespace

// Users meet a saver as it starts and as it ends: every way it can be ended, arriving at any
// moment from its start to its end, ends it cleanly (status 0, a settings file there, nothing
// said on stderr) beside a machine busy with other work. Where it cannot start its OpenGL it
// still hides the desktop and ends as ever; where it cannot reach a display it says so in one
// line and ends with 1.
class TestLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void endsCleanlyAtAnyMoment_data();
    void endsCleanlyAtAnyMoment();
    void withoutOpenGL_data();
    void withoutOpenGL();
    void withoutDisplay_data();
    void withoutDisplay();
};

void TestLifecycle::endsCleanlyAtAnyMoment_data()
{
    QTest::addColumn<QStringList>("arguments"); // "<host>" stands for a host window's id
    QTest::addColumn<int>("event");
    QTest::addColumn<QList<int>>("moments"); // [ms] after the start

    const QStringList saver{"/s"};
    const QStringList dialog{"/c"};
    const QStringList preview{"/p", "<host>"};
    const QStringList hack{"--window-id", "<host>"};
    QTest::newRow("/s, a key") << saver << int(Key) << QList<int>{300, 600, 900, 1200, 1500, 1800, 2200, 3000};
    QTest::newRow("/s, a click") << saver << int(Click) << QList<int>{700, 1000, 1300, 1600, 2000};
    // A signal that comes before main has installed the program's handler, while the loader still
    // maps Qt (tens of milliseconds, more on a loaded machine), meets the system's default action:
    // a signal goes once the handler is there, and no sooner than its moment; 0, as soon as it is.
    QTest::newRow("/s, SIGTERM") << saver << int(Terminate) << QList<int>{0, 700, 1000, 1500, 2500};
    QTest::newRow("/s, SIGINT") << saver << int(Interrupt) << QList<int>{0, 1200};
    QTest::newRow("/s, SIGHUP") << saver << int(HangUp) << QList<int>{0, 1500};
    QTest::newRow("/s, the screen resized") << saver << int(ScreenResized) << QList<int>{500, 1000, 1500, 2500};
    QTest::newRow("settings dialog, Escape") << dialog << int(Escape) << QList<int>{600, 1000, 1500, 2500};
    QTest::newRow("settings dialog, SIGTERM") << dialog << int(Terminate) << QList<int>{0, 800, 1500};
    QTest::newRow("settings dialog, SIGHUP") << dialog << int(HangUp) << QList<int>{0};
    QTest::newRow("/p, SIGHUP") << preview << int(HangUp) << QList<int>{0};
    QTest::newRow("/p, the host gone") << preview << int(HostGone) << QList<int>{200, 600, 1000, 1500, 2500};
    QTest::newRow("--window-id, SIGTERM") << hack << int(Terminate) << QList<int>{0, 700, 1500};
}

void TestLifecycle::endsCleanlyAtAnyMoment()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, event);
    QFETCH(QList<int>, moments);

    const BusyLoops busy(2);
    for (int moment : moments) {
        const QByteArray where = QByteArray::number(moment) + " ms after the start";
        XSession session;
        const bool started = event == ScreenResized ? session.startResizable(kResizable) : session.start();
        QVERIFY2(started, qPrintable(session.errorString()));
        QStringList run = arguments;
        const quintptr host = run.contains(QStringLiteral("<host>")) ? session.makeHost(kHost) : 0;
        run.replaceInStrings(QStringLiteral("<host>"), QString::number(host));

        SaverProcess program(session.server.display());
        QVERIFY2(program.start(run), qPrintable(program.errorString()));
        QElapsedTimer clock;
        clock.start();
        if (event == Terminate || event == Interrupt || event == HangUp) {
            const int signal = signalOf(Event(event));
            QVERIFY2(program.waitUntil([&program, signal] { return program.catchesSignal(signal); }, kHandlerTimeoutMs),
                     (where + ": no handler for the signal").constData());
        }
        QTest::qWait(qMax(0, moment - int(clock.elapsed())));
        switch (event) {
        case Terminate:
        case Interrupt:
        case HangUp:
            QCOMPARE(kill(pid_t(program.pid()), signalOf(Event(event))), 0);
            break;
        case HostGone:
            session.display->destroyWindow(host);
            break;
        case ScreenResized:
            QVERIFY(session.server.resizeScreen(kResized));
            break;
        default:
            break;
        }
        while (program.isRunning() && clock.elapsed() < kExitTimeoutMs) {
            if (event == Key || event == ScreenResized)
                session.display->pressKey(XK_a);
            else if (event == Escape)
                session.display->pressKey(XK_Escape);
            else if (event == Click)
                session.display->click(1);
            program.waitForExit(kRepeatMs);
        }
        const QStringList expected = event == HostGone ? QStringList{QLatin1String(kNoHost)} : QStringList();
        const QString wrong = program.uncleanEnd(expected);
        QVERIFY2(wrong.isEmpty(), qPrintable(where + ": " + wrong));
    }
}

void TestLifecycle::withoutOpenGL_data()
{
    QTest::addColumn<QStringList>("arguments"); // "<host>" stands for a host window's id
    QTest::addColumn<int>("event");

    QTest::newRow("/s") << QStringList{"/s"} << int(Key);
    QTest::newRow("/p") << QStringList{"/p", "<host>"} << int(HostGone);
    QTest::newRow("--window-id") << QStringList{"--window-id", "<host>"} << int(Terminate);
    QTest::newRow("settings dialog") << QStringList{} << int(Escape);
}

// Mesa's drivers taken away, as on a machine without them: the windows show black where the
// scene would be (the whole screen for the saver, the host's area for a preview), the program
// says once why, and it ends as it always does.
void TestLifecycle::withoutOpenGL()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, event);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const XDisplay &display = *session.display;
    const bool inHost = arguments.contains(QStringLiteral("<host>"));
    const QRect scene = inHost ? kHost : QRect(QPoint(0, 0), display.rootSize());
    // The desktop the saver hides, or the preview's host: white, where the program shows black.
    const quintptr host = session.makeHost(scene);
    session.display->fillWindow(host, qRgb(255, 255, 255));
    QVERIFY(!display.isBlack(scene));
    arguments.replaceInStrings(QStringLiteral("<host>"), QString::number(host));

    SaverProcess program(session.server.display());
    program.setEnvironmentValue(QStringLiteral("LIBGL_DRIVERS_PATH"), QStringLiteral("/nonexistent"));
    QVERIFY2(program.start(arguments), qPrintable(program.errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(display.showsWindowOf(program.pid(), inHost ? host : 0),
                              program.standardError().constData(), kWindowTimeoutMs);
    if (!arguments.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(display.isBlack(scene), kWindowTimeoutMs);
    QVERIFY(program.isRunning());

    switch (event) {
    case Key:
        QVERIFY(session.display->pressKey(XK_a));
        break;
    case Escape:
        QVERIFY(session.display->pressKey(XK_Escape));
        break;
    case HostGone:
        session.display->destroyWindow(host);
        break;
    default:
        QCOMPARE(kill(pid_t(program.pid()), SIGTERM), 0);
        break;
    }
    QVERIFY(program.waitForExit(kExitTimeoutMs));
    QCOMPARE(program.uncleanEnd({QLatin1String(kNoOpenGL)}), QString());
    QCOMPARE(program.programErrorLines().size(), 1);
}

void TestLifecycle::withoutDisplay_data()
{
    QTest::addColumn<QString>("display"); // empty: DISPLAY unset
    QTest::addColumn<QStringList>("environment"); // NAME=value besides, QT_QPA_PLATFORM=xcb unless given
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");

    const QStringList x11;
    const QString unset = QStringLiteral("Tellorin: cannot open display: DISPLAY is not set");
    const QString absent = QStringLiteral("Tellorin: cannot open display \":4095\"");
    QTest::newRow("unset, /s") << QString() << x11 << QStringList{"/s"} << unset;
    QTest::newRow("unset, settings dialog") << QString() << x11 << QStringList{} << unset;
    QTest::newRow("unset, /p") << QString() << x11 << QStringList{"/p", "1234"} << unset;
    QTest::newRow("unset, --root") << QString() << x11 << QStringList{"--root", "--window-id", "0x400001"} << unset;
    QTest::newRow("no server, /s") << QStringLiteral(":4095") << x11 << QStringList{"/s"} << absent;
    QTest::newRow("no server, /c") << QStringLiteral(":4095") << x11 << QStringList{"/c"} << absent;
    QTest::newRow("no server, /p") << QStringLiteral(":4095") << x11 << QStringList{"/p", "1234"} << absent;
    // Where Qt tries Wayland first, the compositor's display is the one named.
    const QString noCompositor = QStringLiteral("Tellorin: cannot open display \"wayland-none\"");
    QTest::newRow("QT_QPA_PLATFORM=wayland, no compositor")
        << QString() << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-none"} << QStringList{"/s"}
        << noCompositor;
    QTest::newRow("Wayland session, no compositor")
        << QString() << QStringList{"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-none"}
        << QStringList{"/s"} << noCompositor;
    QTest::newRow("Wayland session without WAYLAND_DISPLAY")
        << QString() << QStringList{"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY="}
        << QStringList{"/c"} << QStringLiteral("Tellorin: cannot open display: WAYLAND_DISPLAY is not set");
    // Qt tries X11 alone there.
    QTest::newRow("console session with a Wayland display")
        << QString() << QStringList{"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=tty", "WAYLAND_DISPLAY=wayland-none"}
        << QStringList{"/s"} << unset;
}

// One line, status 1: no abort, no core dump, no advice to reinstall.
void TestLifecycle::withoutDisplay()
{
    QFETCH(QString, display);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);

    SaverProcess program(display);
    // A folder of the test's own, where no compositor of another test has its display.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    program.setEnvironmentValue(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const QString &assignment : environment)
        program.setEnvironmentValue(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    QVERIFY2(program.start(arguments), qPrintable(program.errorString()));
    QVERIFY(program.waitForExit(kExitTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.programErrorLines(), QStringList{said});
}

QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
