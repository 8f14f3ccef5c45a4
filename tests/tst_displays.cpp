// Tellorin /s as the displays people use show it: a desktop scaled by Qt (as HiDPI laptops and KDE
// set it), larger text (Xft.dpi, which Qt reads as its font dpi), and an OpenGL 1.x driver without
// shaders or framebuffer objects (Mesa told to act as one). On each, the real program's screen must
// look as it does on a plain 96-dpi display with a full driver: the scene centred and covering the
// screen, every panel and the close-up in its place once, and the letters of the title and of the
// information panel exactly where they lie at 100 %, none cut at a panel's edge. And on monitors
// plugged into a real X server (Xorg with its dummy video driver), mirrored outputs included: every
// place that a monitor shows has the scene, from one window.

#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"
#include "views/QtSolarLayout.h"

#include <QtTest>

namespace {
const QSize kScreen(1280, 720);
const int kSceneTimeoutMs = 30000;

using Environment = QList<QPair<QString, QString>>;

// The places the outputs show, each once, from the leftmost, as the saver's windows should be.
QList<QRect> placesOf(const QList<QRect> &outputs)
{
    QList<QRect> places;
    for (const QRect &output : outputs) {
        if (!output.isEmpty() && !places.contains(output))
            places.append(output);
    }
    std::sort(places.begin(), places.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    return places;
}

// Why some place of outputs does not show the saver's scene from a window of its own covering it
// exactly, or why the saver has more windows than places; empty if all is well.
QString sceneOnEveryPlace(const XSession &session, const SaverProcess &saver, const QList<QRect> &outputs)
{
    const QList<QRect> places = placesOf(outputs);
    QDeadlineTimer deadline(kWindowTimeoutMs);
    while (session.display->viewableGeometriesOf(saver.pid()) != places && !deadline.hasExpired())
        QTest::qWait(100);
    const QList<QRect> windows = session.display->viewableGeometriesOf(saver.pid());
    if (windows != places) {
        QStringList shown;
        for (const QRect &window : windows)
            shown << QStringLiteral("%1x%2+%3+%4").arg(window.width()).arg(window.height()).arg(window.x()).arg(window.y());
        return QStringLiteral("%1 windows for %2 places: %3").arg(windows.size()).arg(places.size()).arg(shown.join(' '));
    }
    for (const QRect &place : places) {
        const SceneCheck check = SceneCheck::awaited(*session.display, place, kSceneTimeoutMs);
        if (!check.looksRight())
            return QStringLiteral("at %1,%2: %3").arg(place.x()).arg(place.y()).arg(check.describe());
    }
    return QString();
}

// The saver's screen once its scene shows, on a private server of kScreen; what the program
// printed on standard error goes to errors.
SceneCheck runSaver(const Environment &environment, QByteArray &errors)
{
    XSession session;
    if (!session.startOneScreen(kScreen)) {
        errors = session.errorString().toUtf8();
        return SceneCheck();
    }
    const XDisplay &display = *session.display;
    SaverProcess saver(session.server.display());
    for (const auto &variable : environment)
        saver.setEnvironmentValue(variable.first, variable.second);
    const QRect screen(QPoint(0, 0), kScreen);
    QByteArray failure;
    SceneCheck check = SceneCheck::ofSaver(saver, display, screen, kWindowTimeoutMs, kSceneTimeoutMs, failure);
    if (display.viewableGeometriesOf(saver.pid()) != QList<QRect>{screen})
        check.darkShare = 0; // a window that does not cover the screen exactly is no scene
    errors = (failure.isEmpty() ? failure : failure + "; ") + saver.standardError();
    return check;
}
} // namespace

class TestDisplays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void looksAsAtOneHundredPercent_data();
    void looksAsAtOneHundredPercent();
    void everyMonitorShowsTheScene_data();
    void everyMonitorShowsTheScene();
    void mirroredMonitorsFollowTheirOutputs();

private:
    SceneCheck plain; // on a 96-dpi display with the full driver
};

// The letters at 100 % lie inside their panels, the longest line clear of the right-hand edge.
void TestDisplays::initTestCase()
{
    QByteArray errors;
    plain = runSaver({}, errors);
    QVERIFY2(plain.looksRight(), qPrintable(plain.describe() + "; " + errors));
    const int infoWidth = QtSolarLayout(kScreen).info().width();
    QVERIFY2(!plain.infoText.isEmpty() && plain.infoText.right() < infoWidth - 8, qPrintable(plain.describe()));
    QVERIFY2(!plain.titleText.isEmpty(), qPrintable(plain.describe()));
}

void TestDisplays::looksAsAtOneHundredPercent_data()
{
    QTest::addColumn<Environment>("environment");
    const QString scale = QStringLiteral("QT_SCALE_FACTOR");
    const QString dpi = QStringLiteral("QT_FONT_DPI");

    QTest::newRow("desktop scaled to 150 %") << Environment{{scale, "1.5"}};
    QTest::newRow("desktop scaled to 200 %") << Environment{{scale, "2"}};
    QTest::newRow("text at 120 dpi") << Environment{{dpi, "120"}};
    QTest::newRow("text at 144 dpi") << Environment{{dpi, "144"}};
    QTest::newRow("text at 192 dpi") << Environment{{dpi, "192"}};
    QTest::newRow("scaled to 200 % with text at 144 dpi") << Environment{{scale, "2"}, {dpi, "144"}};
    QTest::newRow("OpenGL 1.1 without shaders")
        << Environment{{"MESA_GL_VERSION_OVERRIDE", TELLORIN_GL1_VERSION},
                       {"MESA_EXTENSION_OVERRIDE", TELLORIN_GL1_EXTENSIONS}};
}

void TestDisplays::looksAsAtOneHundredPercent()
{
    QFETCH(Environment, environment);

    QByteArray errors;
    const SceneCheck check = runSaver(environment, errors);
    QVERIFY2(check.showsCloseUp(), qPrintable(check.describe() + "; " + errors));
    QVERIFY2(check.lettersAsIn(plain),
             qPrintable(QStringLiteral("%1; at 100 %: %2").arg(check.describe(), plain.describe())));
    // Qt's OpenGL paint engine, had it been used, complains of every shader it cannot make.
    QVERIFY2(!errors.contains("shader") && !errors.contains("QOpenGL"), errors.constData());
}

void TestDisplays::everyMonitorShowsTheScene_data()
{
    QTest::addColumn<QList<QRect>>("outputs");

    const QRect laptop(0, 0, 1024, 768);
    QTest::newRow("three monitors side by side")
        << QList<QRect>{laptop, laptop.translated(1024, 0), laptop.translated(2048, 0)};
    QTest::newRow("a laptop mirrored on a projector beside a third monitor")
        << QList<QRect>{laptop, laptop, laptop.translated(1024, 0)};
    QTest::newRow("a laptop mirrored on a projector") << QList<QRect>{laptop, laptop};
}

// A monitor that mirrors another shows what the other shows: the two share the one window, with
// no second one stacked under or over it.
void TestDisplays::everyMonitorShowsTheScene()
{
    QFETCH(QList<QRect>, outputs);

    XSession session;
    QVERIFY2(session.startOutputs(outputs), qPrintable(session.errorString()));
    SaverProcess saver(session.server.display());
    QByteArray failure;
    SceneCheck::ofSaver(saver, *session.display, outputs.first(), kWindowTimeoutMs, kSceneTimeoutMs, failure);
    QVERIFY2(failure.isEmpty(), failure.constData());
    const QString wrong = sceneOnEveryPlace(session, saver, outputs);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong + "; " + saver.standardError()));
}

// Monitors plugged in, out and moved while the saver runs, one of a mirrored pair at a time: the
// pair's window stays while either of them shows it, and a monitor that moves away from its
// twin gets a window of its own, as a monitor that joins it gives its own up.
void TestDisplays::mirroredMonitorsFollowTheirOutputs()
{
    const QRect laptop(0, 0, 1024, 768);
    QList<QRect> outputs{laptop, laptop, laptop.translated(1024, 0)};
    XSession session;
    QVERIFY2(session.startOutputs(outputs), qPrintable(session.errorString()));
    SaverProcess saver(session.server.display());
    QByteArray failure;
    SceneCheck::ofSaver(saver, *session.display, laptop, kWindowTimeoutMs, kSceneTimeoutMs, failure);
    QVERIFY2(failure.isEmpty(), failure.constData());

    // The projector's cable out and in again; then the projector moved right of the third
    // monitor, and back onto the laptop's picture; then the laptop's own panel closed.
    const QList<QPair<int, QRect>> changes{{1, QRect()}, {1, laptop}, {1, laptop.translated(2048, 0)},
                                           {1, laptop}, {0, QRect()}};
    for (const auto &change : changes) {
        QVERIFY(session.server.setOutput(change.first, change.second));
        outputs[change.first] = change.second;
        const QString wrong = sceneOnEveryPlace(session, saver, outputs);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("DUMMY%1 to %2,%3: %4")
                                                 .arg(change.first).arg(change.second.x())
                                                 .arg(change.second.y()).arg(wrong)));
    }
    QVERIFY(saver.isRunning());
}

QTEST_GUILESS_MAIN(TestDisplays)
#include "tst_displays.moc"
