#include "harness/SaverProcess.h"
#include "harness/XDisplay.h"
#include "harness/XServer.h"

#include <QtTest>

#include <memory>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
const int kWindowTimeoutMs = 60000; // an llvmpipe context starting on a loaded two-core machine
// The watchdog looks once a second, so the preview ends within about 1.5 s; the margin only
// catches one that hangs.
const int kExitTimeoutMs = 15000;
const int kAliveMs = 2500; // more than two watchdog ticks
const QRect kHost(123, 77, 301, 187);
const QRgb kHostBackground = qRgb(255, 0, 255);

enum HostEnd { Unmapped, Destroyed, ProcessKilled };

using Connection = std::unique_ptr<Display, int (*)(Display *)>;

// A connection of our own beside XDisplay, for what the harness does not ask of the server.
Connection openConnection(const QString &display)
{
    return Connection(XOpenDisplay(display.toLocal8Bit().constData()), XCloseDisplay);
}

// A colour the scene never fills an area with, so that any of it left shows an uncovered spot.
void paintBackground(Display *connection, quintptr window, QRgb colour)
{
    XSetWindowBackground(connection, Window(window), colour & 0xffffffu);
    XClearWindow(connection, Window(window));
    XSync(connection, False);
}

int countPixels(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

int countChangedPixelsOutside(const QImage &before, const QImage &after, const QRect &area)
{
    const QRect all = before.rect();
    return XDisplay::changedPixels(before, after, all) - XDisplay::changedPixels(before, after, area);
}

// The window that appeared inside host since its children were known.
XDisplay::WindowInfo newChild(const XDisplay &display, quintptr host,
                              const QList<XDisplay::WindowInfo> &known)
{
    for (const XDisplay::WindowInfo &child : display.childrenOf(host)) {
        const bool seen = std::any_of(known.cbegin(), known.cend(),
                                      [&child](const XDisplay::WindowInfo &old) { return old.id == child.id; });
        if (!seen)
            return child;
    }
    return XDisplay::WindowInfo();
}

// A host window that lives in a process of its own, as the desktop's does: xmessage, whose
// top-level window is the first one mapped after start.
quintptr startHostProcess(XDisplay &display, QProcess &process, const QString &server)
{
    display.watchMappedWindows();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server);
    process.setProcessEnvironment(environment);
    const QString geometry = QStringLiteral("%1x%2+%3+%4")
                                 .arg(kHost.width()).arg(kHost.height()).arg(kHost.x()).arg(kHost.y());
    process.start(QStringLiteral("xmessage"), {"-geometry", geometry, "preview host"});
    if (!process.waitForStarted() || !QTest::qWaitFor([&] { return !display.mappedWindows().isEmpty(); }, kWindowTimeoutMs))
        return 0;
    return display.mappedWindows().constFirst();
}
} // namespace

// The preview mode of the built program inside host windows of another X client: where it
// draws, what ends it, and that a handle naming no window ends it too.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void fillsHostExactly();
    void keepsFirstSize();
    void ignoresInput();
    void endsWhenHostGoes_data();
    void endsWhenHostGoes();
    void endsWithoutHost_data();
    void endsWithoutHost();
};

// Every pixel of the host's area comes from the animated scene, and none outside it.
void TestPreview::fillsHostExactly()
{
    XServer server;
    QVERIFY2(server.startOneScreen(), qPrintable(server.errorString()));
    XDisplay display(server.display());
    const Connection own = openConnection(server.display());
    QVERIFY(display.isOpen() && own);
    const quintptr host = display.createHostWindow(kHost.width(), kHost.height(), kHost.x(), kHost.y());
    paintBackground(own.get(), host, kHostBackground);
    const QImage before = display.grabRoot();
    QCOMPARE(countPixels(before, kHost, kHostBackground), kHost.width() * kHost.height());

    SaverProcess saver(server.display());
    QVERIFY2(saver.start({"/p", QString::number(host)}), qPrintable(saver.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(newChild(display, host, {}).viewable, kWindowTimeoutMs);
    QCOMPARE(newChild(display, host, {}).geometry, kHost);
    QTRY_COMPARE_WITH_TIMEOUT(countPixels(display.grabRoot(), kHost, kHostBackground), 0, kWindowTimeoutMs);

    const QImage first = display.grabRoot();
    QTRY_VERIFY(XDisplay::changedPixels(first, display.grabRoot(), kHost) > 0);
    QCOMPARE(countChangedPixelsOutside(before, display.grabRoot(), kHost), 0);
    QVERIFY(saver.isRunning());
}

// The host's size is taken once, at start.
void TestPreview::keepsFirstSize()
{
    XServer server;
    QVERIFY2(server.startOneScreen(), qPrintable(server.errorString()));
    XDisplay display(server.display());
    const Connection own = openConnection(server.display());
    QVERIFY(display.isOpen() && own);
    const quintptr host = display.createHostWindow(kHost.width(), kHost.height(), kHost.x(), kHost.y());

    SaverProcess saver(server.display());
    QVERIFY2(saver.start({"/p", QString::number(host)}), qPrintable(saver.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(newChild(display, host, {}).viewable, kWindowTimeoutMs);

    XResizeWindow(own.get(), Window(host), 500, 400);
    XSync(own.get(), False);
    QTest::qWait(kAliveMs);
    QCOMPARE(display.windowInfo(host).geometry.size(), QSize(500, 400));
    QCOMPARE(newChild(display, host, {}).geometry, kHost);
    QVERIFY(saver.isRunning());
}

// Unlike the saver, the preview shares the screen with the desktop and ends only with its host.
void TestPreview::ignoresInput()
{
    XServer server;
    QVERIFY2(server.startOneScreen(), qPrintable(server.errorString()));
    XDisplay display(server.display());
    const Connection own = openConnection(server.display());
    QVERIFY(display.isOpen() && own);
    const quintptr host = display.createHostWindow(kHost.width(), kHost.height(), kHost.x(), kHost.y());

    SaverProcess saver(server.display());
    QVERIFY2(saver.start({"/p", QString::number(host)}), qPrintable(saver.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(newChild(display, host, {}).viewable, kWindowTimeoutMs);
    XSetInputFocus(own.get(), Window(newChild(display, host, {}).id), RevertToParent, CurrentTime);
    XSync(own.get(), False);

    for (int i = 0; i < 20; ++i) {
        display.moveTo(kHost.x() + 10 + 5 * i, kHost.y() + 10 + 3 * i);
        QTest::qWait(50);
    }
    display.click(1);
    display.click(3);
    QVERIFY(display.pressKey(XK_a));
    QVERIFY(display.pressKey(XK_Escape));
    QTest::qWait(kAliveMs);
    QVERIFY(saver.isRunning());
}

void TestPreview::endsWhenHostGoes_data()
{
    QTest::addColumn<int>("end");

    QTest::newRow("host unmapped") << int(Unmapped);
    QTest::newRow("host destroyed") << int(Destroyed);
    QTest::newRow("host process killed") << int(ProcessKilled);
}

void TestPreview::endsWhenHostGoes()
{
    QFETCH(int, end);

    XServer server;
    QVERIFY2(server.startOneScreen(), qPrintable(server.errorString()));
    XDisplay display(server.display());
    QVERIFY(display.isOpen());
    QProcess hostProcess;
    const quintptr host = end == ProcessKilled
                              ? startHostProcess(display, hostProcess, server.display())
                              : display.createHostWindow(kHost.width(), kHost.height(), kHost.x(), kHost.y());
    QVERIFY(host);
    const QList<XDisplay::WindowInfo> hostChildren = display.childrenOf(host);

    SaverProcess saver(server.display());
    QVERIFY2(saver.start({"/p", QString::number(host)}), qPrintable(saver.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(newChild(display, host, hostChildren).viewable, kWindowTimeoutMs);
    QTest::qWait(kAliveMs);
    QVERIFY(saver.isRunning());

    if (end == Unmapped)
        display.unmapWindow(host);
    else if (end == Destroyed)
        display.destroyWindow(host);
    else
        hostProcess.kill();

    QVERIFY2(saver.waitForExit(kExitTimeoutMs), saver.standardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(QFile::exists(saver.settingsPath()));
    hostProcess.waitForFinished();
}

void TestPreview::endsWithoutHost_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<bool>("destroyedWindow"); // pass the id of a window that existed once

    QTest::newRow("zero") << "0" << false;
    QTest::newRow("not decimal (0x1A)") << "0x1A" << false;
    QTest::newRow("a window that is gone") << QString() << true;
}

// The program must neither crash nor hang on a handle that names no window.
void TestPreview::endsWithoutHost()
{
    QFETCH(QString, handle);
    QFETCH(bool, destroyedWindow);

    XServer server;
    QVERIFY2(server.startOneScreen(), qPrintable(server.errorString()));
    XDisplay display(server.display());
    QVERIFY(display.isOpen());
    if (destroyedWindow) {
        const quintptr gone = display.createHostWindow(kHost.width(), kHost.height());
        display.destroyWindow(gone);
        handle = QString::number(gone);
    }

    SaverProcess saver(server.display());
    QVERIFY2(saver.start({"/p", handle}), qPrintable(saver.errorString()));
    QVERIFY2(saver.waitForExit(kWindowTimeoutMs), saver.standardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(QFile::exists(saver.settingsPath()));
}

QTEST_GUILESS_MAIN(TestPreview)
#include "tst_preview.moc"
