#include "harness/SaverProcess.h"
#include "harness/WineSession.h"

#include <QSettings>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kWindowTimeoutMs = 90000; // Wine's start and llvmpipe's contexts on a loaded two-core machine
const int kSceneTimeoutMs = 60000;
const int kExitTimeoutMs = 30000;
const int kAliveMs = 3000;
const int kMoveSpacingMs = 100; // a hand's pace
const int kMovesTolerated = 11;

enum InputKind { KeyInput, ButtonInput, MovesInput };

// The Earth featured for the whole test, so that the camera stays near the Sun: a featured outer
// planet takes it so far out that the Sun is a dot. Written as the program never writes a
// file (1 and 0 for the flags), so that the file it leaves shows that it wrote one.
const QByteArray kEarthFeatured = "[General]\nInfo=1\nPlanet=1\nPlanetOrbit=1\nPlanetRandom=0\nTime=1\n"
                                  "Title=1\nTimerCHange=3600000\n";

bool featureTheEarth(const SaverProcess &saver)
{
    QFile file(saver.settingsPath());
    return file.open(QIODevice::WriteOnly) && file.write(kEarthFeatured) == kEarthFeatured.size();
}

// The scene as a viewer sees it on one screen: a dark sky with stars, the Sun's bright, warm disc
// in the middle, and the translucent blue-green panels of the title (top centre) and of the time
// (bottom centre), each a fortieth of the screen from its edge.
struct SceneCheck
{
    int darkShare = 0;  // % of the screen
    int stars = 0;      // small bright points away from the middle
    int sunShare = 0;   // % of the middle's pixels that are bright and warm
    int titleShare = 0; // % of the title panel tinted
    int timeShare = 0;  // % of the time banner tinted

    bool looksRight() const
    {
        return darkShare >= 60 && stars >= 20 && sunShare >= 50 && titleShare >= 40
               && timeShare >= 40;
    }
    QString describe() const
    {
        return QStringLiteral("dark %1%, %2 stars, Sun %3%, title %4%, time %5%")
            .arg(darkShare).arg(stars).arg(sunShare).arg(titleShare).arg(timeShare);
    }
};

bool tinted(QRgb pixel)
{
    return qMax(qBlue(pixel), qGreen(pixel)) - qRed(pixel) >= 25;
}

// Over the panel's inner part: its fill shows everywhere but under the letters.
int tintedShare(const QImage &shot, const QRect &panel)
{
    const QRect inner = panel.adjusted(panel.width() / 10, panel.height() / 10,
                                       -panel.width() / 10, -panel.height() / 10);
    int count = 0;
    int all = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 2) {
        for (int x = inner.left(); x <= inner.right(); x += 2) {
            count += tinted(shot.pixel(x, y)) ? 1 : 0;
            ++all;
        }
    }
    return all ? 100 * count / all : 0;
}

SceneCheck checkScene(const QImage &shot, const QRect &screen)
{
    SceneCheck check;
    const QPoint centre = screen.center();
    // The Sun's disc is about a quarter of the screen's height across; a planet may pass in front.
    const int sunRadius = screen.height() / 20;
    int dark = 0;
    int warm = 0;
    int middle = 0;
    for (int y = screen.top(); y <= screen.bottom(); y += 2) {
        for (int x = screen.left(); x <= screen.right(); x += 2) {
            const QRgb pixel = shot.pixel(x, y);
            dark += qGray(pixel) < 60 ? 1 : 0;
            const bool bright = qGray(pixel) > 150;
            const QPoint offset = QPoint(x, y) - centre;
            if (qAbs(offset.x()) <= sunRadius && qAbs(offset.y()) <= sunRadius) {
                ++middle;
                warm += bright && qRed(pixel) > qBlue(pixel) + 40 ? 1 : 0;
            } else if (bright && qGray(shot.pixel(x + 1, y)) < 60 && qGray(shot.pixel(x, y + 1)) < 60) {
                ++check.stars;
            }
        }
    }
    check.darkShare = 100 * dark / ((screen.width() / 2) * (screen.height() / 2));
    check.sunShare = middle ? 100 * warm / middle : 0;
    const int marginY = screen.height() / 40;
    const QSize title(screen.width() * 3 / 10, screen.height() / 15);
    const QSize time(screen.width() * 45 / 100, screen.height() / 18);
    check.titleShare = tintedShare(shot, QRect(QPoint(centre.x() - title.width() / 2,
                                                      screen.top() + marginY), title));
    check.timeShare = tintedShare(shot, QRect(QPoint(centre.x() - time.width() / 2,
                                                     screen.bottom() - marginY - time.height()), time));
    return check;
}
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

private:
    bool flagSays(const WinePrefix &wine, const QByteArray &value);
};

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
    QVERIFY(featureTheEarth(saver));
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), screens, kWindowTimeoutMs),
             saver.standardError().constData());
    QCOMPARE(display.viewableGeometriesOf(saver.pid()), server.screens());

    for (const QRect &screen : server.screens()) {
        QTRY_VERIFY2_WITH_TIMEOUT(checkScene(display.grabRoot(), screen).looksRight(),
                                  qPrintable(checkScene(display.grabRoot(), screen).describe()),
                                  kSceneTimeoutMs);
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
    QVERIFY(featureTheEarth(saver));
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), 1, kWindowTimeoutMs),
             saver.standardError().constData());
    const QRect screen = server.screens().constFirst();
    QTRY_VERIFY_WITH_TIMEOUT(checkScene(display.grabRoot(), screen).looksRight(), kSceneTimeoutMs);
    QVERIFY(flagSays(wine, "1"));

    switch (input) {
    case KeyInput:
        QVERIFY(display.pressKey(XK_Shift_L));
        break;
    case ButtonInput:
        display.click(1);
        break;
    case MovesInput:
        for (int i = 0; i < kMovesTolerated; ++i) {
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

    const QSettings saved(saver.settingsPath(), QSettings::IniFormat);
    QCOMPARE(saved.allKeys().size(), 7);
    QCOMPARE(saved.value("Info").toString(), QStringLiteral("true"));
    QCOMPARE(saved.value("PlanetRandom").toString(), QStringLiteral("false"));
    QCOMPARE(saved.value("TimerCHange").toString(), QStringLiteral("3600000"));
}

QTEST_GUILESS_MAIN(TestWindowsSaver)
#include "tst_windowssaver.moc"
