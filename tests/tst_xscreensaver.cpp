#include "harness/SaverProcess.h"
#include "harness/XDisplay.h"
#include "harness/XServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <cerrno>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {
const int kWindowTimeoutMs = 60000; // an llvmpipe context starting on a loaded two-core machine
const int kDaemonTimeoutMs = 30000;
// The watchdog looks once a second and the daemon signals at once, so either ends the program
// within about a second and a half; the margin only catches one that hangs.
const int kExitTimeoutMs = 10000;
const QRect kHost(123, 77, 301, 187);
// A scene shows its textures everywhere; a blank or frozen screen shows a handful of colours.
const int kSceneColours = 50;

const QString kProgramName = QStringLiteral("Tellorin");

// As XScreenSaver writes window ids: "0x" and upper-case hex digits.
QString hexId(quintptr id)
{
    return QStringLiteral("0x") + QString::number(id, 16).toUpper();
}

QProcessEnvironment environmentFor(const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

// Runs an X client on display to its end; its exit code, or -1 if it did not end in time.
int runClient(const QString &display, const QString &program, const QStringList &arguments)
{
    QProcess client;
    client.setProcessEnvironment(environmentFor(display));
    client.start(program, arguments);
    if (!client.waitForFinished(kDaemonTimeoutMs) || client.exitStatus() != QProcess::NormalExit)
        return -1;
    return client.exitCode();
}

// The process whose executable is program, or 0 while there is none.
qint64 processRunning(const QString &program)
{
    const QString target = QFileInfo(program).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == target)
            return pid;
    }
    return 0;
}

// One variable of a running process's environment, empty if it has none.
QString environmentValue(qint64 pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &entry : file.readAll().split('\0')) {
        if (entry.startsWith(name + '='))
            return QString::fromLocal8Bit(entry.mid(name.size() + 1));
    }
    return QString();
}

int countColours(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// The quarters of a rectangle: the scene must reach every one of them.
QList<QRect> quartersOf(const QRect &area)
{
    const QSize quarter = area.size() / 2;
    return {QRect(area.topLeft(), quarter),
            QRect(area.topLeft() + QPoint(quarter.width(), 0), quarter),
            QRect(area.topLeft() + QPoint(0, quarter.height()), quarter),
            QRect(area.topLeft() + QPoint(quarter.width(), quarter.height()), quarter)};
}

// Waits for an animated scene over all of area: colours in every quarter, then pixels that
// move. Each wait is on a state that stays once reached: a check that itself waited for motion
// could pass and then fail on the wait macros' second look, on a program still slow to start.
bool waitForScene(const XDisplay &display, const QRect &area, int timeoutMs)
{
    const QList<QRect> quarters = quartersOf(area);
    QImage first;
    const auto colouredEverywhere = [&] {
        first = display.grabRoot();
        return std::all_of(quarters.cbegin(), quarters.cend(),
                           [&first](const QRect &quarter) { return countColours(first, quarter) >= kSceneColours; });
    };
    return QTest::qWaitFor(colouredEverywhere, timeoutMs)
           && QTest::qWaitFor([&] { return XDisplay::changedPixels(first, display.grabRoot(), area) > 0; },
                              timeoutMs);
}

// The window the program made inside host, once it is shown.
XDisplay::WindowInfo embeddedWindow(const XDisplay &display, quintptr host)
{
    for (const XDisplay::WindowInfo &child : display.childrenOf(host)) {
        if (child.viewable)
            return child;
    }
    return XDisplay::WindowInfo();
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

// Opens a folder to the unprivileged user the daemon runs as.
void openToEveryone(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// The program in a folder of its own that the unprivileged user can write its settings to;
// a copy, since the program keeps its settings beside the file it runs from.
QString copyProgram(const QTemporaryDir &folder)
{
    const QString program = folder.filePath(kProgramName);
    if (!QFile::copy(QStringLiteral(TELLORIN_BINARY), program))
        return QString();
    openToEveryone(folder.path());
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                       | QFileDevice::ReadOther | QFileDevice::ExeOther);
    return program;
}

// The daemon stops the hack by ending the process that started it, so the hack ends as an
// orphan; this test process is a subreaper and adopts it. Waits for its end and takes its
// wait status; false if it was not adopted or did not end in time.
bool waitForAdoptedExit(qint64 pid, int &status)
{
    return QTest::qWaitFor([pid, &status] { return waitpid(pid_t(pid), &status, WNOHANG) == pid; },
                           kExitTimeoutMs);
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

    QTest::newRow("--window-id in hex") << QStringList{"--window-id", "<hex>"} << QString();
    QTest::newRow("-window-id in hex") << QStringList{"-window-id", "<hex>"} << QString();
    QTest::newRow("the settings program's command") << QStringList{"--root", "--window-id", "<hex>"} << "<hex>";
    QTest::newRow("--root, XSCREENSAVER_WINDOW in hex") << QStringList{"--root"} << "<hex>";
    QTest::newRow("-root, XSCREENSAVER_WINDOW in decimal") << QStringList{"-root"} << "<decimal>";
}

// The program fills the host, draws the scene there, and ends once the host is destroyed.
void TestXScreenSaver::embedsIntoHost()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, hackWindow);

    XServer server;
    QVERIFY2(server.startOneScreen(), qPrintable(server.errorString()));
    XDisplay display(server.display());
    QVERIFY(display.isOpen());
    const quintptr host = display.createHostWindow(kHost.width(), kHost.height(), kHost.x(), kHost.y());
    const auto writeId = [host](QString text) {
        return text.replace(QStringLiteral("<hex>"), hexId(host)).replace(QStringLiteral("<decimal>"), QString::number(host));
    };
    for (QString &argument : arguments)
        argument = writeId(argument);

    SaverProcess saver(server.display());
    if (!hackWindow.isEmpty())
        saver.setEnvironmentValue(QStringLiteral("XSCREENSAVER_WINDOW"), writeId(hackWindow));
    QVERIFY2(saver.start(arguments), qPrintable(saver.errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(embeddedWindow(display, host).id != 0, saver.standardError().constData(),
                              kWindowTimeoutMs);
    QCOMPARE(embeddedWindow(display, host).geometry, kHost);
    QVERIFY(waitForScene(display, kHost, kWindowTimeoutMs));

    display.destroyWindow(host);
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(QFile::exists(saver.settingsPath()));
}

// The daemon, as an ordinary user, with Tellorin as its only hack: activated on command, it
// shows the scene over the whole screen; deactivated, it stops the hack, which ends cleanly
// and writes its settings.
void TestXScreenSaver::runsUnderDaemon()
{
    XServer server;
    QVERIFY2(server.startOneScreen(), qPrintable(server.errorString()));
    XDisplay display(server.display());
    QVERIFY(display.isOpen());
    const QRect screen(QPoint(0, 0), display.rootSize());

    QTemporaryDir programFolder;
    QTemporaryDir home;
    QVERIFY(programFolder.isValid() && home.isValid());
    const QString program = copyProgram(programFolder);
    QVERIFY(!program.isEmpty());
    QVERIFY(writeDaemonSettings(home.path(), program));
    openToEveryone(home.path());

    QProcess daemon;
    QProcessEnvironment environment = environmentFor(server.display());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // root's runtime folder is not nobody's; Qt falls back to one of its own.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    daemon.setProcessEnvironment(environment);
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start(QStringLiteral("setpriv"), {"--pdeathsig", "KILL", "--reuid=nobody", "--regid=nogroup",
                                            "--clear-groups", "xscreensaver", "-no-splash"});
    QVERIFY(daemon.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(runClient(server.display(), "xscreensaver-command", {"-version"}) == 0,
                              daemon.readAll().constData(), kDaemonTimeoutMs);

    QCOMPARE(runClient(server.display(), "xscreensaver-command", {"-activate"}), 0);
    qint64 hack = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((hack = processRunning(program)) != 0, daemon.readAll().constData(),
                              kWindowTimeoutMs);
    bool isId = false;
    const quintptr daemonWindow = environmentValue(hack, "XSCREENSAVER_WINDOW").toULongLong(&isId, 16);
    QVERIFY(isId);
    QTRY_COMPARE_WITH_TIMEOUT(embeddedWindow(display, daemonWindow).geometry, screen, kWindowTimeoutMs);
    QVERIFY(waitForScene(display, screen, kWindowTimeoutMs));

    QCOMPARE(runClient(server.display(), "xscreensaver-command", {"-deactivate"}), 0);
    QElapsedTimer sinceDeactivation;
    sinceDeactivation.start();
    int status = 0;
    QVERIFY2(waitForAdoptedExit(hack, status), daemon.readAll().constData());
    qInfo("the hack ended %lld ms after the daemon was deactivated", sinceDeactivation.elapsed());
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFile::exists(QDir(programFolder.path()).filePath(QStringLiteral("Tellorin.ini"))));

    daemon.terminate();
    QVERIFY(daemon.waitForFinished(kDaemonTimeoutMs));
}

QTEST_GUILESS_MAIN(TestXScreenSaver)
#include "tst_xscreensaver.moc"
