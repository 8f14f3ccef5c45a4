#include "app/Qt1.h"

#include "harness/FileContents.h"
#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/UnseenBounds.h"
#include "harness/WindowTimeout.h"
#include "harness/WineSession.h"

#include <QSettings>
#include <QtTest>

#include <X11/keysym.h>

namespace {
using namespace UnseenBounds;
const int kSceneTimeoutMs = 60000;
const int kExitTimeoutMs = 30000;
const int kAliveMs = 3000;
const int kMoveSpacingMs = 100; // a hand's pace
// Must outlast kSettleMs and kMeasureMs together, or the cover would go while the CPU share under
// it is still being measured.
const int kCoveredMs = 9000;

enum InputKind { KeyInput, ButtonInput, MovesInput };
} // namespace

// Tellorin.scr /s under Wine, on real X servers: the scene on every screen, the system's
// screen-saver-running flag, and the end on the user's first key, click or sustained move.
class TestWindowsSaver : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheSceneOnEveryScreen_data();
    void drawsTheSceneOnEveryScreen();
    void endsOnInput_data();
    void endsOnInput();
    void leavesEveryScreenAtOnce_data();
    void leavesEveryScreenAtOnce();
    void standsStillWhileCovered();

private:
    bool flagSays(const WinePrefix &wine, const QByteArray &value);
};

// Runs a helper in the same prefix as the saver and compares its whole output, less surrounding
// white space. Empty output therefore matches neither "0" nor "1".
bool TestWindowsSaver::flagSays(const WinePrefix &wine, const QByteArray &value)
{
    return wine.run(windowsProgram(QStringLiteral("saver-running.exe"))).trimmed() == value;
}

void TestWindowsSaver::drawsTheSceneOnEveryScreen_data()
{
    QTest::addColumn<int>("screens");

    QTest::newRow("one screen") << 1;
    QTest::newRow("two screens") << 2;
}

void TestWindowsSaver::drawsTheSceneOnEveryScreen()
{
    QFETCH(int, screens);

    WineSession session;
    QVERIFY2(session.start(screens), qPrintable(session.errorString()));
    const XServer &server = session.server;
    XDisplay &display = *session.display;
    const WinePrefix &wine = *session.wine;

    SaverProcess saver(server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    wine.prepare(saver);
    QVERIFY(SceneCheck::featureTheEarth(saver.settingsPath()));
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), screens, kWindowTimeoutMs),
             saver.standardError().constData());
    // Once each window has taken its screen's size: seen once under a loaded machine, Wine maps
    // a window at 1024x768 before the full-screen size reaches it.
    QTRY_COMPARE_WITH_TIMEOUT(display.viewableGeometriesOf(saver.pid()), server.screens(), kWindowTimeoutMs);

    // The close-up too, on every screen: drawn in the frame of the screen's window.
    for (const QRect &screen : server.screens()) {
        const SceneCheck scene = SceneCheck::awaited(display, screen, kSceneTimeoutMs, &SceneCheck::showsCloseUp);
        QVERIFY2(scene.showsCloseUp(), qPrintable(scene.describe()));
    }
    QTest::qWait(kAliveMs);
    QVERIFY(saver.isRunning());
}

void TestWindowsSaver::endsOnInput_data()
{
    QTest::addColumn<int>("input");

    QTest::newRow("a key") << int(KeyInput);
    QTest::newRow("a click") << int(ButtonInput);
    QTest::newRow("the twelfth move") << int(MovesInput);
}

void TestWindowsSaver::endsOnInput()
{
    QFETCH(int, input);

    WineSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const XServer &server = session.server;
    XDisplay &display = *session.display;
    const WinePrefix &wine = *session.wine;
    QVERIFY(flagSays(wine, "0"));

    SaverProcess saver(server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    wine.prepare(saver);
    QVERIFY(SceneCheck::featureTheEarth(saver.settingsPath()));
    const QByteArray stored = fileContents(saver.settingsPath());
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), 1, kWindowTimeoutMs),
             saver.standardError().constData());
    const QRect screen = server.screens().constFirst();
    QVERIFY(SceneCheck::awaited(display, screen, kSceneTimeoutMs).looksRight());
    QVERIFY(flagSays(wine, "1"));

    switch (input) {
    case KeyInput:
        QVERIFY(display.pressKey(XK_Shift_L));
        break;
    case ButtonInput:
        display.click(1);
        break;
    case MovesInput:
        for (int i = 0; i < Qt1::mouseMovesTolerated; ++i) {
            display.moveTo(200 + 9 * i, 200 + 7 * i);
            QTest::qWait(kMoveSpacingMs);
        }
        QTest::qWait(kAliveMs);
        QVERIFY2(saver.isRunning(), "the saver ended before the twelfth move");
        display.moveTo(400, 400);
        break;
    }
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(flagSays(wine, "0"));

    // A saver changes no setting, and writes none.
    QCOMPARE(fileContents(saver.settingsPath()), stored);
}

void TestWindowsSaver::leavesEveryScreenAtOnce_data()
{
    QTest::addColumn<int>("screens");

    QTest::newRow("one screen") << 1;
    QTest::newRow("two screens") << 2;
}

// Wine hands the saver's windows to the window manager, and before it unmaps one it waits for the
// manager to have taken it, two seconds at most; the suite's X servers have no window manager, as
// a session without one, so every window the saver hid stayed on its screen two seconds, one after
// the other. Wine says so on standard error each time it gives up waiting, once its debug channel
// for X events reports its problems: the saver ends without a single such wait, its windows gone
// from the server and the end as clean as ever.
void TestWindowsSaver::leavesEveryScreenAtOnce()
{
    QFETCH(int, screens);

    WineSession session;
    QVERIFY2(session.start(screens), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const WinePrefix &wine = *session.wine;

    SaverProcess saver(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    wine.prepare(saver);
    saver.setEnvironmentValue(QStringLiteral("WINEDEBUG"), QStringLiteral("-all,fixme+event"));
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), screens, kWindowTimeoutMs), saver.standardError().constData());
    QVERIFY(SceneCheck::awaited(display, session.server.screens().constFirst(), kSceneTimeoutMs).looksRight());
    QVERIFY(flagSays(wine, "1"));

    QVERIFY(display.pressKey(XK_a));
    QTRY_VERIFY_WITH_TIMEOUT(display.viewableWindowsOf(saver.pid()).isEmpty(), kExitTimeoutMs);
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    const QString wrong = saver.uncleanEnd();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(flagSays(wine, "0"));
    const QByteArray waited = "wait_for_withdrawn_state";
    QVERIFY2(!saver.standardError().contains(waited), saver.standardError().constData());
}

// A window of another Windows program over the whole screen, above the saver's: the saver
// draws nothing until it goes, then carries on. Windows tells no program that it is covered;
// the saver works it out from the window stack, which Wine keeps as Windows does.
void TestWindowsSaver::standsStillWhileCovered()
{
    WineSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const WinePrefix &wine = *session.wine;
    const QRect screen = session.server.screens().first();

    SaverProcess saver(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    wine.prepare(saver);
    QVERIFY(SceneCheck::featureTheEarth(saver.settingsPath()));
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), 1, kWindowTimeoutMs), saver.standardError().constData());
    QVERIFY(SceneCheck::awaited(display, screen, kSceneTimeoutMs).looksRight());
    // The baseline: a low share under the cover proves nothing unless the saver was busy before.
    const double drawing = saver.cpuShareOver(kMeasureMs);
    QVERIFY2(drawing > kLeastDrawingShare, qPrintable(QString::number(drawing)));

    QProcess cover;
    wine.start(cover, windowsProgram(QStringLiteral("cover.exe")), {QString::number(kCoveredMs)});
    QVERIFY(cover.waitForReadyRead(kWindowTimeoutMs));
    // The helper's line marks the moment from which the screen counts as covered.
    QCOMPARE(cover.readLine().trimmed(), QByteArray("covered"));
    QTest::qWait(kSettleMs);
    const double unseen = saver.cpuShareOver(kMeasureMs);
    QVERIFY2(unseen < kMostUnseenShare, qPrintable(QStringLiteral("%1 of a core under the cover, %2 before")
                                                   .arg(unseen).arg(drawing)));

    // Part of the cover's time has already gone by in settling and measuring, so its full length
    // is enough to wait for the rest.
    QVERIFY(cover.waitForFinished(kCoveredMs));
    QCOMPARE(cover.exitCode(), 0);
    QVERIFY(SceneCheck::awaited(display, screen, kSceneTimeoutMs).looksRight());
    // A frame left standing could look right too, so a later grab must differ from this one before
    // drawing counts as resumed.
    const QImage back = display.grabRoot();
    QTRY_VERIFY_WITH_TIMEOUT(XDisplay::changedPixels(back, display.grabRoot(), screen) > 0, kSceneTimeoutMs);
    QVERIFY(saver.isRunning());
}

QTEST_GUILESS_MAIN(TestWindowsSaver)
#include "tst_windowssaver.moc"
