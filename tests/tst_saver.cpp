/*
 * Runs the built program as a separate process against X servers that the tests start themselves,
 * and judges it from outside: by its windows, its exit and its standard error. Each test starts an
 * XSession first and then a SaverProcess on that server's display; windows are looked up by the
 * process id. The saver object is declared after the session, so it is destroyed first, while the
 * session still exists.
 */
#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QDir>
#include <QtTest>

#include <algorithm>

namespace {
const int kAliveMs = 3000;
const int kExitTimeoutMs = 30000;
// Spent up to twice for each new size, first on the window and then on the scene.
const int kFollowTimeoutMs = 20000;
} // namespace

// The built program itself on real X servers: which windows it shows, where, and for how long.
class TestSaver : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its _data slot by name, so the two must be renamed together.
    void saverCoversEveryScreen_data();
    void saverCoversEveryScreen();
    void saverFollowsAScreenThatChangesSize();
    void refusesWithoutWindow_data();
    void refusesWithoutWindow();
};

void TestSaver::saverCoversEveryScreen_data()
{
    QTest::addColumn<int>("screens");
    QTest::addColumn<QString>("argument");

    QTest::newRow("one screen") << 1 << "/s";
    QTest::newRow("two screens") << 2 << "/s";
    QTest::newRow("two screens, upper case switch") << 2 << "/S";
}

void TestSaver::saverCoversEveryScreen()
{
    QFETCH(int, screens);
    QFETCH(QString, argument);

    XSession session;
    QVERIFY2(session.start(screens), qPrintable(session.errorString()));
    const XDisplay &display = *session.display;

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({argument}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), screens, kWindowTimeoutMs),
             saver.standardError().constData());
    // Without this pause a saver that shows its windows and then quits would pass.
    QTest::qWait(kAliveMs);

    QVERIFY2(saver.isRunning(), saver.standardError().constData());
    // The lists must match in length and order, so an extra window fails as surely as a missing
    // one.
    QCOMPARE(display.viewableGeometriesOf(saver.pid()), session.server.screens());
}

// A resolution change while the saver runs, to a larger size and then a smaller one: its window
// covers the screen as it is now, with the scene centred on it and the close-up in its corner.
void TestSaver::saverFollowsAScreenThatChangesSize()
{
    XSession session;
    QVERIFY2(session.startResizable(QSize(1280, 720)), qPrintable(session.errorString()));
    const XDisplay &display = *session.display;

    SaverProcess saver(session.server.display());
    // Has to come before the start, so that the program finds these settings when it reads them.
    QVERIFY(SceneCheck::featureTheEarth(saver.settingsPath()));
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), 1, kWindowTimeoutMs), saver.standardError().constData());

    // A window that could only grow would pass at 1600x1200 and then fail at 1024x768.
    for (const QSize &size : {QSize(1600, 1200), QSize(1024, 768)}) {
        QVERIFY(session.server.resizeScreen(size));
        const QRect screen(QPoint(0, 0), size);
        QTRY_COMPARE_WITH_TIMEOUT(display.viewableGeometriesOf(saver.pid()), QList<QRect>{screen}, kFollowTimeoutMs);
        const SceneCheck scene = SceneCheck::awaited(display, screen, kFollowTimeoutMs, &SceneCheck::showsCloseUp);
        QVERIFY2(scene.showsCloseUp(), qPrintable(scene.describe()));
    }
    QVERIFY2(saver.isRunning(), saver.standardError().constData());
}

void TestSaver::refusesWithoutWindow_data()
{
    QTest::addColumn<QString>("argument");

    QTest::newRow("/p without a handle") << "/p";
    // As XScreenSaver's switches, without XSCREENSAVER_WINDOW.
    QTest::newRow("--root") << "--root";
    QTest::newRow("-root") << "-root";
    QTest::newRow("--window-id without an id") << "--window-id";
    QTest::newRow("-window-id without an id") << "-window-id";
}

// Nothing to draw in: no window, the usage line, status 2 and nothing written.
void TestSaver::refusesWithoutWindow()
{
    QFETCH(QString, argument);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    // Watching begins before the program starts, so a window that was mapped briefly and is gone
    // by the exit still counts.
    display.watchMappedWindows();

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({argument}), qPrintable(saver.errorString()));
    QVERIFY(saver.waitForExit(kExitTimeoutMs));

    // Checked before the code, which means nothing after a crash.
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 2);
    // Other output may surround the usage line, but one single line must hold both texts.
    const QList<QByteArray> lines = saver.standardError().split('\n');
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                         [](const QByteArray &line) { return line.startsWith("usage: Tellorin") && line.contains("--root"); }),
             saver.standardError().constData());
    QVERIFY(display.mappedWindows().isEmpty());
    // Hidden entries are listed too, so a dot file left beside the program would fail this.
    QCOMPARE(QDir(saver.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Tellorin"});
}

// Uses QCoreApplication, so the test program itself needs no display to start.
QTEST_GUILESS_MAIN(TestSaver)
#include "tst_saver.moc"
