#include "harness/PreviewHost.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/WineSession.h"

#include <QtTest>

namespace {
// The watchdog looks once a second; the margin only catches a preview that hangs.
const int kExitTimeoutMs = 15000;
const int kAliveMs = 2500; // more than two watchdog ticks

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

    QTRY_VERIFY2_WITH_TIMEOUT(host.saverChild().handle, qPrintable(host.output()), kWindowTimeoutMs);
    QTest::qWait(kAliveMs);
    const HostWindow child = host.saverChild();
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
