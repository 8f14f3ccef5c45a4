#include "harness/SaverProcess.h"
#include "harness/WineSession.h"

#include <QtTest>

namespace {
const int kWindowTimeoutMs = 90000; // Wine's start and an llvmpipe context on a loaded machine
const int kReplyTimeoutMs = 30000;
// The watchdog looks once a second; the margin only catches a preview that hangs.
const int kExitTimeoutMs = 15000;
const int kAliveMs = 2500; // more than two watchdog ticks

// One window as the host program reports it.
struct HostWindow
{
    quintptr handle = 0;
    qint64 process = 0;
    QRect geometry; // within the pane for a child, on the screen for a top-level window
    bool visible = false;
};

// Windows' display settings as the saver meets them: a window of another process with a
// preview pane, which starts the saver with "/p <pane>" (or the switch given: "/p:" joins the
// handle to it) and hides or destroys the pane when the user moves on.
// tests/wine/preview-host.c is the program; this drives it.
class PreviewHost
{
public:
    PreviewHost(const WinePrefix &wine, const QString &saverProgram, const QSize &pane,
                const QString &previewSwitch)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        wine.start(process, windowsProgram(QStringLiteral("preview-host.exe")),
                   {WinePrefix::windowsPath(saverProgram), QString::number(pane.width()),
                    QString::number(pane.height()), previewSwitch});
        const QStringList paneLine = readLine().split(' ');
        const QStringList saverLine = readLine().split(' ');
        if (paneLine.size() == 6 && paneLine.at(0) == QLatin1String("pane")
            && saverLine.size() == 2 && saverLine.at(0) == QLatin1String("saver")) {
            paneHandle = paneLine.at(1).toULongLong();
            paneRect = QRect(paneLine.at(2).toInt(), paneLine.at(3).toInt(), paneLine.at(4).toInt(),
                             paneLine.at(5).toInt());
            saverProcess = saverLine.at(1).toLongLong();
        }
    }
    ~PreviewHost()
    {
        process.write("quit\n");
        if (!process.waitForFinished(kReplyTimeoutMs))
            process.kill();
        process.waitForFinished();
    }

    bool isRunning() const { return saverProcess != 0; }
    QRect pane() const { return paneRect; } // on the screen
    qint64 saver() const { return saverProcess; }
    QString output() const { return transcript; }

    QList<HostWindow> children() { return windows("children"); }
    QList<HostWindow> topLevels() { return windows("toplevels"); }
    bool send(const QByteArray &command, const QString &reply)
    {
        process.write(command + '\n');
        return readLine() == reply;
    }
    // The saver's exit status, -1 if it has not ended within the time.
    int waitForSaverExit(int timeoutMs)
    {
        const QString line = readLine(timeoutMs);
        return line.startsWith(QLatin1String("exit ")) ? line.mid(5).toInt() : -1;
    }

private:
    QString readLine(int timeoutMs = kReplyTimeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(50);
        const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
        transcript += line + '\n';
        return line;
    }
    QList<HostWindow> windows(const QByteArray &command)
    {
        process.write(command + '\n');
        QList<HostWindow> found;
        for (QString line = readLine(); !line.isEmpty() && line != QLatin1String("end"); line = readLine()) {
            // "<kind> <handle> <process> <x> <y> <width> <height> <visible>"
            const QStringList fields = line.split(' ');
            HostWindow window;
            window.handle = fields.value(1).toULongLong();
            window.process = fields.value(2).toLongLong();
            window.geometry = QRect(fields.value(3).toInt(), fields.value(4).toInt(),
                                    fields.value(5).toInt(), fields.value(6).toInt());
            window.visible = fields.value(7) == QLatin1String("1");
            found << window;
        }
        return found;
    }

    QProcess process;
    quintptr paneHandle = 0;
    QRect paneRect;
    qint64 saverProcess = 0;
    QString transcript;
};

// The first visible window of the saver's process inside the pane.
HostWindow saverChild(PreviewHost &host)
{
    for (const HostWindow &child : host.children()) {
        if (child.process == host.saver() && child.visible)
            return child;
    }
    return HostWindow();
}

int visibleCount(const QList<HostWindow> &windows)
{
    return int(std::count_if(windows.cbegin(), windows.cend(),
                             [](const HostWindow &window) { return window.visible; }));
}
} // namespace

// Tellorin.scr /p under Wine, started by a Windows host program with its pane's handle. Wine 8
// does not show an OpenGL child window of another process (it keeps it under a hidden window
// of its own), so the pane's pixels prove nothing here; what Wine does show is tested: the
// saver's window is the pane's child at the pane's size, nothing of the saver shows outside
// the pane, and the preview ends when the pane is hidden or destroyed. The drawing itself is
// the X11 preview's, which its own tests prove.
class TestWindowsPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void livesInThePaneUntilItGoes_data();
    void livesInThePaneUntilItGoes();

private:
    WineSession session;
};

void TestWindowsPreview::initTestCase()
{
    QVERIFY2(session.start(), qPrintable(session.errorString()));
}

void TestWindowsPreview::livesInThePaneUntilItGoes_data()
{
    QTest::addColumn<QSize>("pane");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("previewSwitch");

    // The display settings' own pane is 152 by 112.
    QTest::newRow("hidden") << QSize(152, 112) << QByteArray("hide") << "hidden" << "/p";
    QTest::newRow("destroyed") << QSize(301, 187) << QByteArray("destroy") << "destroyed" << "/p";
    QTest::newRow("/p:<pane>, hidden") << QSize(152, 112) << QByteArray("hide") << "hidden" << "/p:";
}

void TestWindowsPreview::livesInThePaneUntilItGoes()
{
    QFETCH(QSize, pane);
    QFETCH(QByteArray, end);
    QFETCH(QString, reply);
    QFETCH(QString, previewSwitch);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("Tellorin.scr"));
    QVERIFY(QFile::copy(windowsProgram(QStringLiteral("Tellorin.scr")), program));

    PreviewHost host(*session.wine, program, pane, previewSwitch);
    QVERIFY2(host.isRunning(), qPrintable(host.output()));
    QCOMPARE(host.pane().size(), pane);
    const QImage before = session.display->grabRoot();

    QTRY_VERIFY2_WITH_TIMEOUT(saverChild(host).handle, qPrintable(host.output()), kWindowTimeoutMs);
    QTest::qWait(kAliveMs);
    const HostWindow child = saverChild(host);
    QCOMPARE(child.geometry, QRect(QPoint(0, 0), pane));
    QCOMPARE(visibleCount(host.topLevels()), 0);
    // Nothing of the saver's process is mapped on the X server, and the screen around the
    // host's window is as it was.
    QVERIFY(session.display->viewableWindowsOf(host.saver()).isEmpty());
    const QImage running = session.display->grabRoot();
    const QRect hostWindow = host.pane().adjusted(-60, -80, 60, 60);
    QCOMPARE(XDisplay::changedPixels(before, running, running.rect())
                 - XDisplay::changedPixels(before, running, hostWindow),
             0);

    QVERIFY(host.send(end, reply));
    QCOMPARE(host.waitForSaverExit(kExitTimeoutMs), 0);
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("Tellorin.ini"))));
}

QTEST_GUILESS_MAIN(TestWindowsPreview)
#include "tst_windowspreview.moc"
