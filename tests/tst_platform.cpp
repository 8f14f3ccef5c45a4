#include "app/Platform.h"

#include "harness/GuiTestMain.h"
#include "harness/XDisplay.h"

#include <QWidget>
#include <QX11Info>
#include <QtTest>

namespace {
const int kMapTimeoutMs = 10000;

enum HostChange { Kept, Unmapped, MappedAgain, Destroyed };

// A window of ours placed inside host the way the preview places itself.
void embed(QWidget &widget, quintptr host, const QSize &size)
{
    widget.setWindowFlags(Qt::FramelessWindowHint);
    Platform::instance().setParent(widget.winId(), host);
    widget.setGeometry(QRect(QPoint(0, 0), size));
    widget.show();
}

bool hasChild(const XDisplay &display, quintptr host, quintptr child)
{
    const QList<XDisplay::WindowInfo> children = display.childrenOf(host);
    return std::any_of(children.cbegin(), children.cend(),
                       [child](const XDisplay::WindowInfo &info) { return info.id == child; });
}
} // namespace

// The X11 platform layer in this process, against windows that another X client owns, as
// the desktop's preview window is.
class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readsClientSize_data();
    void readsClientSize();
    void followsHostState_data();
    void followsHostState();
    void handleOfNoWindow_data();
    void handleOfNoWindow();
    void embeddedWindowFollowsItsHost();

private:
    QScopedPointer<XDisplay> display;
};

void TestPlatform::initTestCase()
{
    display.reset(new XDisplay(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
    QVERIFY(display->isOpen());
}

void TestPlatform::readsClientSize_data()
{
    QTest::addColumn<QSize>("size");

    QTest::newRow("odd size") << QSize(301, 187);
    QTest::newRow("one pixel") << QSize(1, 1);
    QTest::newRow("a strip as wide as the screen") << QSize(1920, 40);
}

void TestPlatform::readsClientSize()
{
    QFETCH(QSize, size);

    const quintptr host = display->createHostWindow(size.width(), size.height(), 17, 29);
    int width = -1;
    int height = -1;
    QVERIFY(Platform::instance().getClientSize(host, width, height));
    QCOMPARE(QSize(width, height), size);
    display->destroyWindow(host);
}

void TestPlatform::followsHostState_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("sized");

    QTest::newRow("shown") << int(Kept) << true << true;
    QTest::newRow("unmapped") << int(Unmapped) << false << true;
    QTest::newRow("unmapped and mapped again") << int(MappedAgain) << true << true;
    QTest::newRow("destroyed") << int(Destroyed) << false << false;
}

void TestPlatform::followsHostState()
{
    QFETCH(int, change);
    QFETCH(bool, visible);
    QFETCH(bool, sized);

    const quintptr host = display->createHostWindow(200, 100);
    if (change != Kept)
        display->unmapWindow(host);
    if (change == MappedAgain)
        display->mapWindow(host);
    if (change == Destroyed)
        display->destroyWindow(host);

    int width = 0;
    int height = 0;
    QCOMPARE(Platform::instance().isWindowVisible(host), visible);
    QCOMPARE(Platform::instance().getClientSize(host, width, height), sized);
    if (change != Destroyed)
        display->destroyWindow(host);
}

void TestPlatform::handleOfNoWindow_data()
{
    QTest::addColumn<quintptr>("handle");

    QTest::newRow("zero") << quintptr(0);
    // X resource ids have their top three bits clear, so this one can name nothing.
    QTest::newRow("beyond any resource id") << quintptr(0xffffffffu);
}

void TestPlatform::handleOfNoWindow()
{
    QFETCH(quintptr, handle);

    int width = 0;
    int height = 0;
    QVERIFY(!Platform::instance().isWindowVisible(handle));
    QVERIFY(!Platform::instance().getClientSize(handle, width, height));

    // Placing a window inside nothing leaves it a top-level window of its own.
    QWidget orphan;
    embed(orphan, handle, QSize(64, 48));
    QTRY_VERIFY_WITH_TIMEOUT(Platform::instance().isWindowVisible(orphan.winId()), kMapTimeoutMs);
    QVERIFY(hasChild(*display, quintptr(QX11Info::appRootWindow()), orphan.winId()));
}

// Shown, hidden with its host (IsUnviewable), shown again, and gone with it.
void TestPlatform::embeddedWindowFollowsItsHost()
{
    const QSize size(301, 187);
    const quintptr host = display->createHostWindow(size.width(), size.height(), 40, 50);
    QWidget preview;
    embed(preview, host, size);
    const quintptr child = preview.winId();

    QTRY_VERIFY_WITH_TIMEOUT(hasChild(*display, host, child), kMapTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(Platform::instance().isWindowVisible(child), kMapTimeoutMs);
    QCOMPARE(display->windowInfo(child).geometry, QRect(QPoint(40, 50), size));

    display->unmapWindow(host);
    QVERIFY(display->windowInfo(child).mapped);
    QVERIFY(!Platform::instance().isWindowVisible(child));

    display->mapWindow(host);
    QVERIFY(Platform::instance().isWindowVisible(child));

    display->destroyWindow(host);
    QVERIFY(!Platform::instance().isWindowVisible(host));
    QVERIFY(!Platform::instance().isWindowVisible(child));
}

TELLORIN_GUI_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
