/*
 * Checks an X client of the harness against windows whose place and colour are known, because this
 * process made them with Qt. A red widget at a fixed spot is shown once and shared: its pixels are
 * grabbed, its window is looked up by process id, and clicks and keys sent through X are compared
 * with what it recorded. Host windows are tested separately, with a second widget embedded in one.
 * Qt and the client use separate connections, so several results are polled for.
 */
#include "harness/GuiTestMain.h"
#include "harness/XDisplay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScopedPointer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const QRect kTargetGeometry(100, 50, 200, 150);
const QRgb kRed = qRgb(255, 0, 0);

// A red top-level widget that records the input it receives.
class InputTarget : public QWidget
{
public:
    InputTarget()
    {
        QPalette red = palette();
        red.setColor(QPalette::Window, QColor(kRed));
        setPalette(red);
        setAutoFillBackground(true);
        setGeometry(kTargetGeometry);
    }

    QList<QPoint> presses;
    QList<int> keys;

protected:
    // pos() is relative to the widget, so the recorded points don't include its place on the
    // screen.
    void mousePressEvent(QMouseEvent *event) override { presses.append(event->pos()); }
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};
} // namespace

// The X client the display tests read the screen and send input with, checked against this
// process's own Qt windows.
class TestXDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void grabsThePixelsOnScreen_data();
    void grabsThePixelsOnScreen();
    void listsTheWindowsOfAProcess();
    void sendsRealInput();
    void makesHostWindows();

private:
    QScopedPointer<XDisplay> display;
    QScopedPointer<InputTarget> target;
};

void TestXDisplay::initTestCase()
{
    // The same DISPLAY that Qt connects to, so both connections see the same windows.
    display.reset(new XDisplay(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
    QVERIFY(display->isOpen());
    target.reset(new InputTarget);
    target->show();
    QVERIFY(QTest::qWaitForWindowExposed(target.data()));
}

void TestXDisplay::cleanupTestCase()
{
    target.reset();
    display.reset();
}

void TestXDisplay::grabsThePixelsOnScreen_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("red");

    QTest::newRow("inside the widget") << kTargetGeometry.center() << true;
    QTest::newRow("its top-left pixel") << kTargetGeometry.topLeft() << true;
    // QRect's bottomRight() is the last pixel inside, here (299, 199): 100 + 200 - 1 and 50 + 150
    // - 1. One pixel further down, at y = 200, is already outside.
    QTest::newRow("its bottom-right pixel") << kTargetGeometry.bottomRight() << true;
    QTest::newRow("left of it") << kTargetGeometry.topLeft() - QPoint(1, 0) << false;
    QTest::newRow("below it") << kTargetGeometry.bottomRight() + QPoint(0, 1) << false;
}

void TestXDisplay::grabsThePixelsOnScreen()
{
    QFETCH(QPoint, point);
    QFETCH(bool, red);

    QCOMPARE(display->grabRoot().size(), display->rootSize());
    // Polled, because an exposed window may not have its pixels on the screen yet.
    QTRY_COMPARE(display->grabRoot().pixel(point) == kRed, red);
}

void TestXDisplay::listsTheWindowsOfAProcess()
{
    const QList<XDisplay::WindowInfo> windows = display->viewableWindowsOf(QCoreApplication::applicationPid());
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first().id, quintptr(target->winId()));
    QCOMPARE(windows.first().geometry, kTargetGeometry);
    QVERIFY(display->windowsOf(QCoreApplication::applicationPid() + 1).isEmpty());
    QVERIFY(display->waitForWindows(QCoreApplication::applicationPid(), 1, 1000));
}

void TestXDisplay::sendsRealInput()
{
    target->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target.data()));

    display->moveTo(150, 100);
    display->click(1);
    // Screen point (150, 100) less the widget's corner (100, 50) gives (50, 50). The whole list is
    // compared, so a click delivered twice would fail too.
    QTRY_COMPARE(target->presses, QList<QPoint>{QPoint(50, 50)});

    QVERIFY(display->pressKey(XK_a));
    QTRY_COMPARE(target->keys, QList<int>{Qt::Key_A});
}

void TestXDisplay::makesHostWindows()
{
    // Watching starts before the host exists, so that its mapping is among the events recorded.
    display->watchMappedWindows();
    const quintptr host = display->createHostWindow(320, 240, 400, 300);
    QVERIFY(host != 0);
    QCOMPARE(display->mappedWindows(), QList<quintptr>{host});
    XDisplay::WindowInfo info = display->windowInfo(host);
    QCOMPARE(info.geometry, QRect(400, 300, 320, 240));
    QVERIFY(info.viewable);

    // A Qt window embedded the way a preview is: a child of the host.
    QScopedPointer<QWindow> foreign(QWindow::fromWinId(WId(host)));
    QWidget embedded;
    embedded.setGeometry(10, 20, 100, 50);
    // Asking for the id forces the native window into being; before that windowHandle() would be
    // null on the next line.
    embedded.winId();
    embedded.windowHandle()->setParent(foreign.data());
    embedded.show();
    QTRY_COMPARE(display->childrenOf(host).size(), 1);
    // Children are reported in root coordinates: the host's (400, 300) plus the child's (10, 20)
    // is (410, 320).
    QCOMPARE(display->childrenOf(host).first().geometry, QRect(410, 320, 100, 50));

    display->unmapWindow(host);
    info = display->windowInfo(host);
    QVERIFY(!info.mapped);
    // The child itself stays mapped, but X counts a window as viewable only while all its
    // ancestors are mapped too.
    QVERIFY(!display->childrenOf(host).first().viewable);
    display->mapWindow(host);
    QVERIFY(display->windowInfo(host).viewable);

    // The widget leaves the host first, since X destroys a window's children together with it.
    embedded.windowHandle()->setParent(nullptr);
    embedded.hide();
    display->destroyWindow(host);
    // An id of 0 is how windowInfo() answers for a window that no longer exists.
    QCOMPARE(display->windowInfo(host).id, quintptr(0));
}

TELLORIN_GUI_TEST_MAIN(TestXDisplay)
#include "tst_xdisplay.moc"
