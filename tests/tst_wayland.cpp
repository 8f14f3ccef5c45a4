#include "harness/FileContents.h"
#include "harness/HackProcess.h"
#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/SwaySession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// llvmpipe contexts and sway compositing two outputs in software, on a loaded two-core machine.
const int kSceneTimeoutMs = 120000;
const int kExitTimeoutMs = 30000; // only catches a program that hangs
const int kRepeatMs = 1000;       // a key typed before the program's window has the keys is typed again
const int kPanelHeight = 40;      // [pixels] the top-layer panel's strip
const QRgb kPanelColour = qRgb(255, 0, 255);

#ifdef TELLORIN_LAYER_SHELL
const bool kLayerShell = true;
#else
const bool kLayerShell = false;
#endif

// The percentage of area's pixels in shot that are of colour.
int shareOf(const QImage &shot, const QRect &area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += (shot.pixel(x, y) & 0xffffffu) == (colour & 0xffffffu) ? 1 : 0;
    }
    return 100 * count / (area.width() * area.height());
}

// Waits for the scene on every output of the session, each judged from the one grab waited for;
// messages gives what the program said, for a failure.
void checkSceneOnEveryOutput(const SwaySession &session, const std::function<QByteArray()> &messages,
                             QImage *lastShot = nullptr)
{
    for (const QRect &output : session.outputs()) {
        QImage shot;
        const SceneCheck scene = SceneCheck::awaited([&] { return shot = session.grab(); }, output,
                                                     kSceneTimeoutMs, &SceneCheck::showsEveryPanel);
        QVERIFY2(scene.showsEveryPanel(),
                 qPrintable(scene.describe() + QLatin1Char('\n') + QString::fromLocal8Bit(messages())));
        if (lastShot)
            *lastShot = shot;
    }
}

// Types key until program ends, which must be with status 0.
void typeUntilEnd(const SwaySession &session, SaverProcess &program, const QString &key)
{
    QElapsedTimer clock;
    clock.start();
    while (program.isRunning() && clock.elapsed() < kExitTimeoutMs) {
        QVERIFY(session.pressKey(key));
        program.waitForExit(kRepeatMs);
    }
    QVERIFY2(program.waitForExit(0), "still running after the keys");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, program.standardError().constData());
}

// A settings file for a program run as nobody, which it may replace.
bool featureTheEarth(const QString &path)
{
    if (!SceneCheck::featureTheEarth(path))
        return false;
    SaverProcess::openToEveryone(path);
    return true;
}

} // namespace

// The program on a Wayland compositor, as users of sway and its kin run it: the saver covers
// every output with the scene and ends on a key, over the panels of the top layer where the
// compositor has the layer shell; the settings dialog opens and closes; swayidle starts the saver
// once the session is idle.
class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void coversEveryOutput_data();
    void coversEveryOutput();
    void settingsDialog();
    void staysOverTheTopLayer();
    void startedBySwayidle();
};

void TestWayland::coversEveryOutput_data()
{
    QTest::addColumn<QStringList>("environment"); // NAME=value, over what SwaySession::prepare sets
    QTest::addColumn<bool>("onOverlay");          // on the overlay layer rather than full screen

    QTest::newRow("QT_QPA_PLATFORM=wayland") << QStringList() << kLayerShell;
    QTest::newRow("XDG_SESSION_TYPE=wayland") << QStringList{"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland"}
                                              << kLayerShell;
    // As on a compositor without the layer shell, or where the user chose the shell.
    QTest::newRow("the xdg shell: full screen") << QStringList{"QT_WAYLAND_SHELL_INTEGRATION=xdg-shell"} << false;
}

// The whole scene on each output, and a key ends the saver, its settings as they were. On the
// overlay layer the saver has no window among the compositor's windows; full screen it has one
// on each output.
void TestWayland::coversEveryOutput()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, onOverlay);

    SwaySession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    SaverProcess saver{QString()};
    session.prepare(saver);
    for (const QString &assignment : environment)
        saver.setEnvironmentValue(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    QVERIFY(featureTheEarth(saver.settingsPath()));
    const QByteArray stored = fileContents(saver.settingsPath());
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    checkSceneOnEveryOutput(session, [&saver] { return saver.standardError(); });
    if (QTest::currentTestFailed())
        return;

    QList<QRect> fullScreen;
    for (const SwaySession::View &view : session.viewsOf(saver.pid())) {
        if (view.fullScreen)
            fullScreen.append(view.rect);
    }
    std::sort(fullScreen.begin(), fullScreen.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    QCOMPARE(fullScreen, onOverlay ? QList<QRect>() : session.outputs());
    QCOMPARE(session.viewsOf(saver.pid()).size(), fullScreen.size());

    typeUntilEnd(session, saver, QStringLiteral("a"));
    QCOMPARE(fileContents(saver.settingsPath()), stored);
}

// The dialog opens as a window of the compositor's, its live preview drawing, and Escape closes
// it, the settings file made with the defaults as by every first run.
void TestWayland::settingsDialog()
{
    SwaySession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    SaverProcess dialog{QString()};
    session.prepare(dialog);
    QVERIFY2(dialog.start({}), qPrintable(dialog.errorString()));
    QList<SwaySession::View> views;
    QTRY_VERIFY2_WITH_TIMEOUT((views = session.viewsOf(dialog.pid())).size() == 1,
                              dialog.standardError().constData(), kSceneTimeoutMs);
    const QRect window = views.first().rect;
    QVERIFY2(window.width() > 200 && window.height() > 200, qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    const QImage first = session.grab();
    QTRY_VERIFY_WITH_TIMEOUT(session.grab().copy(window) != first.copy(window), kSceneTimeoutMs);

    typeUntilEnd(session, dialog, QStringLiteral("Escape"));
    QVERIFY(QFile::exists(dialog.settingsPath()));
}

// A panel on the top layer, as a bar keeps there, stays under the saver, which covers the strip
// the panel keeps to itself too.
void TestWayland::staysOverTheTopLayer()
{
#ifndef TELLORIN_LAYER_SHELL
    QSKIP("built without layer-shell-qt: the saver's windows are full-screen windows");
#else
    SwaySession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    QProcessEnvironment onWayland;
    onWayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    QProcess *panel = session.startClient(QStringLiteral(TELLORIN_TOP_LAYER_PANEL),
                                          {QString::number(kPanelHeight), QColor(kPanelColour).name()}, onWayland);
    QVERIFY(panel);
    const QRect strip(session.outputs().first().topLeft(), QSize(session.outputs().first().width(), kPanelHeight));
    QTRY_VERIFY2_WITH_TIMEOUT(shareOf(session.grab(), strip, kPanelColour) == 100, panel->readAll().constData(),
                              kSceneTimeoutMs);

    SaverProcess saver{QString()};
    session.prepare(saver);
    QVERIFY(featureTheEarth(saver.settingsPath()));
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QImage shot;
    checkSceneOnEveryOutput(session, [&saver] { return saver.standardError(); }, &shot);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shareOf(shot, strip, kPanelColour), 0);
    QCOMPARE(panel->state(), QProcess::Running);

    typeUntilEnd(session, saver, QStringLiteral("a"));
#endif
}

// swayidle -w timeout 2 '<program> /s': once the session has been idle for two seconds the scene
// shows on every output, without any input, and a key ends the saver.
void TestWayland::startedBySwayidle()
{
    SwaySession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = SaverProcess::copyForOthers(folder.path());
    QVERIFY(!program.isEmpty());
    const QString settings = folder.filePath(QStringLiteral("Tellorin.ini"));
    QVERIFY(featureTheEarth(settings));
    const QByteArray stored = fileContents(settings);
    QProcessEnvironment onWayland;
    onWayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    QProcess *swayidle = session.startClient(QStringLiteral("swayidle"),
                                             {"-w", "timeout", "2", program + QStringLiteral(" /s")}, onWayland);
    QVERIFY(swayidle);

    checkSceneOnEveryOutput(session, [swayidle] { return swayidle->readAll(); });
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = HackProcess::find(program).pid;
    QVERIFY(pid != 0);
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo::exists(process) && clock.elapsed() < kExitTimeoutMs) {
        QVERIFY(session.pressKey(QStringLiteral("a")));
        static_cast<void>(QTest::qWaitFor([&process] { return !QFileInfo::exists(process); }, kRepeatMs));
    }
    QVERIFY2(!QFileInfo::exists(process), "the saver was still running after the keys");
    QCOMPARE(fileContents(settings), stored);
}

QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
