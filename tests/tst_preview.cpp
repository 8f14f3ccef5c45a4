#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QtTest>

#include <memory>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
// The watchdog looks once a second, so the preview ends within about 1.5 s; the margin only
// catches one that hangs.
const int kExitTimeoutMs = 15000;
const int kAliveMs = 2500; // more than two watchdog ticks
const QRect kHost(123, 77, 301, 187);
// A colour the scene never fills an area with, so that any of it left shows an uncovered spot.
const QRgb kHostBackground = qRgb(255, 0, 255);

enum HostEnd { Unmapped, Destroyed, ProcessKilled };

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

// The preview of the built program in a host window of another X client, on a private server
// with a raw connection of the test's own: set up the session and the host, then start the
// program in the host and wait until its window shows there.
class PreviewInHost
{
public:
    // The host is a window of the harness's client at kHost, or, with hostProcess, the
    // top-level window of a process of its own.
    bool setUp(QProcess *hostProcess = nullptr)
    {
        if (!session.start() || !session.openOwnConnection()) {
            error = session.errorString();
            return false;
        }
        host = hostProcess ? startHostProcess(*session.display, *hostProcess, session.server.display())
                           : session.makeHost(kHost);
        hostChildren = session.display->childrenOf(host);
        error = host ? QString() : QStringLiteral("no host window");
        return host != 0;
    }
    bool startPreview()
    {
        saver.reset(new SaverProcess(session.server.display()));
        if (!saver->start({"/p", QString::number(host)})) {
            error = saver->errorString();
            return false;
        }
        if (!QTest::qWaitFor([this] { return child().viewable; }, kWindowTimeoutMs)) {
            error = QStringLiteral("no preview window in the host: %1").arg(QString::fromLocal8Bit(saver->standardError()));
            return false;
        }
        return true;
    }
    // The window that the program made inside the host.
    XDisplay::WindowInfo child() const { return newChild(*session.display, host, hostChildren); }
    QString errorString() const { return error; }

    XSession session;
    quintptr host = 0;
    QScopedPointer<SaverProcess> saver;

private:
    QList<XDisplay::WindowInfo> hostChildren;
    QString error;
};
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
    PreviewInHost preview;
    QVERIFY2(preview.setUp(), qPrintable(preview.errorString()));
    XDisplay &display = *preview.session.display;
    display.fillWindow(preview.host, kHostBackground);
    const QImage before = display.grabRoot();
    QCOMPARE(countPixels(before, kHost, kHostBackground), kHost.width() * kHost.height());

    QVERIFY2(preview.startPreview(), qPrintable(preview.errorString()));
    QCOMPARE(preview.child().geometry, kHost);
    QTRY_COMPARE_WITH_TIMEOUT(countPixels(display.grabRoot(), kHost, kHostBackground), 0, kWindowTimeoutMs);

    const QImage first = display.grabRoot();
    QTRY_VERIFY(XDisplay::changedPixels(first, display.grabRoot(), kHost) > 0);
    QCOMPARE(countChangedPixelsOutside(before, display.grabRoot(), kHost), 0);
    QVERIFY(preview.saver->isRunning());
}

// The host's size is taken once, at start.
void TestPreview::keepsFirstSize()
{
    PreviewInHost preview;
    QVERIFY2(preview.setUp(), qPrintable(preview.errorString()));
    QVERIFY2(preview.startPreview(), qPrintable(preview.errorString()));

    XResizeWindow(preview.session.own.get(), Window(preview.host), 500, 400);
    XSync(preview.session.own.get(), False);
    QTest::qWait(kAliveMs);
    QCOMPARE(preview.session.display->windowInfo(preview.host).geometry.size(), QSize(500, 400));
    QCOMPARE(preview.child().geometry, kHost);
    QVERIFY(preview.saver->isRunning());
}

// Unlike the saver, the preview shares the screen with the desktop and ends only with its host.
void TestPreview::ignoresInput()
{
    PreviewInHost preview;
    QVERIFY2(preview.setUp(), qPrintable(preview.errorString()));
    QVERIFY2(preview.startPreview(), qPrintable(preview.errorString()));
    XDisplay &display = *preview.session.display;
    XSetInputFocus(preview.session.own.get(), Window(preview.child().id), RevertToParent, CurrentTime);
    XSync(preview.session.own.get(), False);

    for (int i = 0; i < 20; ++i) {
        display.moveTo(kHost.x() + 10 + 5 * i, kHost.y() + 10 + 3 * i);
        QTest::qWait(50);
    }
    display.click(1);
    display.click(3);
    QVERIFY(display.pressKey(XK_a));
    QVERIFY(display.pressKey(XK_Escape));
    QTest::qWait(kAliveMs);
    QVERIFY(preview.saver->isRunning());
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

    PreviewInHost preview;
    QProcess hostProcess;
    QVERIFY2(preview.setUp(end == ProcessKilled ? &hostProcess : nullptr), qPrintable(preview.errorString()));
    QVERIFY2(preview.startPreview(), qPrintable(preview.errorString()));
    SaverProcess &saver = *preview.saver;
    QTest::qWait(kAliveMs);
    QVERIFY(saver.isRunning());

    if (end == Unmapped)
        preview.session.display->unmapWindow(preview.host);
    else if (end == Destroyed)
        preview.session.display->destroyWindow(preview.host);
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
    QTest::addColumn<QString>("named");        // the handle as the program names it; empty: the id

    QTest::newRow("zero") << "0" << false << "0";
    QTest::newRow("hex naming no window (0x1A)") << "0x1A" << false << "0x1A";
    QTest::newRow("negative") << "-1" << false << "-1";
    QTest::newRow("a window that is gone") << QString() << true << QString();
}

// The program must neither crash nor hang on a handle that names no window: it looks before it
// builds anything, and says which handle it was given.
void TestPreview::endsWithoutHost()
{
    QFETCH(QString, handle);
    QFETCH(bool, destroyedWindow);
    QFETCH(QString, named);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    if (destroyedWindow) {
        const quintptr gone = session.makeHost(QRect(QPoint(0, 0), kHost.size()));
        session.display->destroyWindow(gone);
        handle = QString::number(gone);
        named = handle;
    }

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({"/p", handle}), qPrintable(saver.errorString()));
    QVERIFY2(saver.waitForExit(kWindowTimeoutMs), saver.standardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(QFile::exists(saver.settingsPath()));
    QCOMPARE(QString::fromLocal8Bit(saver.standardError()),
             QStringLiteral("Tellorin: no window %1 to draw the preview in\n").arg(named));
}

QTEST_GUILESS_MAIN(TestPreview)
#include "tst_preview.moc"
