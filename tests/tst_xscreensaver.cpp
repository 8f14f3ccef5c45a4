#include "harness/AnimatedScene.h"
#include "harness/BusyLoops.h"
#include "harness/DaemonActivation.h"
#include "harness/FileContents.h"
#include "harness/HackDescription.h"
#include "harness/HackProcess.h"
#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/XScreenSaverDaemon.h"
#include "harness/XSession.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

// A copy of the program in a folder of its own that the daemon's user may run and write, and a
// home for that user.
struct DaemonFolders
{
    QTemporaryDir programFolder;
    QTemporaryDir home;
    const QString program = SaverProcess::copyForOthers(programFolder.path());

    bool isValid() const { return programFolder.isValid() && home.isValid() && !program.isEmpty(); }
};

// What the daemon reads from ~/.xscreensaver: the one hack is the command, as the settings
// program writes it, started only on command (no idle timeout reached during a test, no lock, no
// fading, no splash).
bool writeDaemonSettings(const QString &home, const QString &command)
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
        "programs:\tGL: \"Tellorin\" %1 \\n\\\n"
        "\n").arg(command);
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

// The description the install puts where the settings program reads it.
HackDescription ownDescription()
{
    return HackDescription::read(QStringLiteral(TELLORIN_SOURCE_DIR "/dist/Tellorin.xml"));
}

// What turning the setting id away from its default in the settings panel hides: the panel it
// names; the others (orbit lines, order and interval) leave every panel in place.
SceneCheck::Shown shownWithout(const QString &id)
{
    SceneCheck::Shown shown;
    shown.info = id != QLatin1String("info");
    shown.closeUp = id != QLatin1String("close-up");
    shown.time = id != QLatin1String("clock");
    shown.title = id != QLatin1String("title");
    return shown;
}

// Waits until screen shows the scene with the panels as shown says, in two grabs of different
// frames: the scene as last seen. The close-up comes from the view's second frame on, so a
// close-up that is off is only seen so in a frame after another.
SceneCheck awaitScene(const XDisplay &display, const QRect &screen, const SceneCheck::Shown &shown)
{
    SceneCheck scene;
    QImage earlier;
    // Whether it came in time is the scene's own to tell.
    static_cast<void>(QTest::qWaitFor([&] {
        const QImage shot = display.grabRoot();
        scene = SceneCheck::of(shot, screen);
        if (!scene.shows(shown))
            return false;
        if (earlier.isNull())
            earlier = shot;
        return XDisplay::changedPixels(earlier, shot, screen) > 0;
    }, kWindowTimeoutMs));
    return scene;
}

// A settings file that features the Earth for an hour, dated long ago, as a settings file that
// the dialog wrote and nothing has touched since; its title as given.
bool writeOldSettings(const QString &path, bool title)
{
    if (!SceneCheck::featureTheEarth(path))
        return false;
    QByteArray settings = fileContents(path);
    if (!title)
        settings.replace("Title=1", "Title=0");
    return writeFileModifiedAt(path, settings, QDateTime::currentDateTime().addDays(-30));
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
    void showsWhatItsPanelSets_data();
    void showsWhatItsPanelSets();
    void drawsEachSettingOfItsDescription_data();
    void drawsEachSettingOfItsDescription();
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

    const DaemonFolders folders;
    QVERIFY(folders.isValid());
    QVERIFY(writeDaemonSettings(folders.home.path(), folders.program + QStringLiteral(" --root")));
    SaverProcess::openToEveryone(folders.home.path());

    XScreenSaverDaemon daemon(server.display(), folders.home.path());
    QVERIFY2(daemon.start(), daemon.output().constData());

    const BusyLoops busy(busyLoops);
    QCOMPARE(busy.count(), busyLoops);
    DaemonActivation activation;
    activation.showScene(display, screen, folders.program, [&daemon] { return daemon.command({"-activate"}); },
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
    QVERIFY(QFile::exists(QDir(folders.programFolder.path()).filePath(QStringLiteral("Tellorin.ini"))));

    QVERIFY(daemon.stop());
}

void TestXScreenSaver::showsWhatItsPanelSets_data()
{
    QTest::addColumn<bool>("fileTitle");      // the title in Tellorin.ini
    QTest::addColumn<QString>("switches");    // after --root on the hack's line
    QTest::addColumn<bool>("title");          // the title in the picture

    QTest::newRow("every setting at its default") << true << QString() << true;
    QTest::newRow("the title turned off") << true << "--no-title" << false;
    QTest::newRow("the title turned on by hand, over a file without it") << false << "--title" << true;
}

// The hack's line as the settings program writes it once a setting is changed in its panel: the
// daemon runs the hack with the switch, which shows in the picture, and the settings file stays
// as it was, byte for byte and by its date, though the hack could write it.
void TestXScreenSaver::showsWhatItsPanelSets()
{
    QFETCH(bool, fileTitle);
    QFETCH(QString, switches);
    QFETCH(bool, title);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const XDisplay &display = *session.display;
    const QRect screen(QPoint(0, 0), display.rootSize());

    const DaemonFolders folders;
    QVERIFY(folders.isValid());
    const QString settingsPath = QDir(folders.programFolder.path()).filePath(QStringLiteral("Tellorin.ini"));
    QVERIFY(writeOldSettings(settingsPath, fileTitle));
    SaverProcess::openToEveryone(settingsPath);
    const QByteArray settings = fileContents(settingsPath);
    const QDateTime modified = QFileInfo(settingsPath).lastModified();
    const QStringList entries = folderEntries(folders.programFolder.path());
    QVERIFY(writeDaemonSettings(folders.home.path(), QStringLiteral("%1 --root %2").arg(folders.program, switches)));
    SaverProcess::openToEveryone(folders.home.path());

    XScreenSaverDaemon daemon(session.server.display(), folders.home.path());
    QVERIFY2(daemon.start(), daemon.output().constData());
    DaemonActivation activation;
    activation.showScene(display, screen, folders.program, [&daemon] { return daemon.command({"-activate"}); },
                         [&daemon] { return daemon.output(); }, kWindowTimeoutMs);
    if (QTest::currentTestFailed())
        return;
    SceneCheck::Shown shown;
    shown.title = title;
    const SceneCheck scene = awaitScene(display, screen, shown);
    qInfo("%s", qPrintable(scene.describe()));
    QVERIFY2(scene.shows(shown), qPrintable(scene.describe()));

    QCOMPARE(daemon.command({"-deactivate"}), 0);
    int status = 0;
    QVERIFY2(waitForAdoptedExit(activation.hack.pid, status), daemon.output().constData());
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(fileContents(settingsPath), settings);
    QCOMPARE(QFileInfo(settingsPath).lastModified(), modified);
    QCOMPARE(folderEntries(folders.programFolder.path()), entries);
    QVERIFY(daemon.stop());
}

void TestXScreenSaver::drawsEachSettingOfItsDescription_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("switches"); // as the settings program writes them

    const HackDescription hack = ownDescription();
    QVERIFY2(hack.error.isEmpty(), qPrintable(hack.error));
    QVERIFY(!hack.settings.isEmpty());
    for (const HackDescription::Setting &setting : hack.settings) {
        if (setting.element == QLatin1String("boolean")) {
            const QString written = setting.checkedByDefault() ? setting.argUnset : setting.argSet;
            QTest::addRow("%s: %s", qPrintable(setting.id), qPrintable(written))
                << setting.id << QProcess::splitCommand(written);
        } else {
            for (const QString &value : {setting.low, setting.high})
                QTest::addRow("%s: %s", qPrintable(setting.id), qPrintable(QString(setting.arg).replace('%', value)))
                    << setting.id << setting.argumentsFor(value);
        }
    }
}

// Each setting of the panel away from its default, in the settings program's preview pane: the
// program takes the switches it writes, and a panel turned off leaves the picture.
void TestXScreenSaver::drawsEachSettingOfItsDescription()
{
    QFETCH(QString, id);
    QFETCH(QStringList, switches);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const QRect screen(QPoint(0, 0), display.rootSize());
    const quintptr host = session.makeHost(screen);

    SaverProcess saver(session.server.display());
    QVERIFY(writeOldSettings(saver.settingsPath(), true));
    const QByteArray settings = fileContents(saver.settingsPath());
    const QDateTime modified = QFileInfo(saver.settingsPath()).lastModified();
    QVERIFY2(saver.start(QStringList{"--root"} + switches + QStringList{"--window-id", hexId(host)}),
             qPrintable(saver.errorString()));
    // A planet a second takes the camera away from the Earth, and the Sun shrinks in the middle:
    // the scene drawn is what shows that the switches were taken.
    if (id == QLatin1String("interval")) {
        QVERIFY2(AnimatedScene::waitFor(display, screen, kWindowTimeoutMs), saver.standardError().constData());
    } else {
        const SceneCheck scene = awaitScene(display, screen, shownWithout(id));
        qInfo("%s", qPrintable(scene.describe()));
        QVERIFY2(scene.shows(shownWithout(id)), qPrintable(scene.describe() + QLatin1Char(' ') + saver.standardError()));
    }

    display.destroyWindow(host);
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(fileContents(saver.settingsPath()), settings);
    QCOMPARE(QFileInfo(saver.settingsPath()).lastModified(), modified);
}

QTEST_GUILESS_MAIN(TestXScreenSaver)
#include "tst_xscreensaver.moc"
