#include "platform/DisplayPowerTimeouts.h"
#include "platform/Platform.h"

#include "harness/GuiTestMain.h"
#include "harness/XDisplay.h"

#include <QScopeGuard>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace {
// An upper bound for the server to map or move a window; the waits poll and go on as soon as their
// condition holds.
const int kMapTimeoutMs = 10000;

// What has happened to the host by the time it is queried. The values name end states, not single
// calls: MappedAgain is an unmap followed by a map, and Destroyed also goes through an unmap
// first.
enum HostChange { Kept, Unmapped, MappedAgain, Destroyed };

// A window of ours placed inside host the way the preview places itself.
void embed(QWidget &widget, quintptr host, const QSize &size)
{
    // The flags come before winId(), which creates the native window: changing them afterwards
    // could make Qt replace that window and leave the parent set on a stale id. The geometry comes
    // after the parent, so that (0, 0) means the host's corner, and show() comes last, so that the
    // window first appears in its final place.
    widget.setWindowFlags(Qt::FramelessWindowHint);
    Platform::instance().setParent(widget.winId(), host);
    widget.setGeometry(QRect(QPoint(0, 0), size));
    widget.show();
}

// A variable of the environment the table leaves out, as opposed to one set to nothing.
const QString kUnset = QStringLiteral("(unset)");

// Sets name to value, or unsets it for kUnset; gives back a guard that puts it back as it was.
auto setForTheTest(const char *name, const QString &value)
{
    const bool wasSet = qEnvironmentVariableIsSet(name);
    const QByteArray was = qgetenv(name);
    if (value == kUnset)
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
    return qScopeGuard([name, wasSet, was] {
        if (wasSet)
            qputenv(name, was);
        else
            qunsetenv(name);
    });
}

// Looks the id up in the server's own list of the host's children, so it proves the reparenting
// took place rather than trusting what Qt believes the parent to be.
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
    void seesWhatIsNotCovered_data();
    void seesWhatIsNotCovered();
    void seesAnEmbeddedWindowThroughItsHost_data();
    void seesAnEmbeddedWindowThroughItsHost();
    void displayWithoutPowerManagementIsPowered();
    void powerLevelDueAfterIdleTime_data();
    void powerLevelDueAfterIdleTime();
    void tellsWaylandSession_data();
    void tellsWaylandSession();

private:
    // The foreign client's connection, opened once and kept for the whole run, since the hosts in
    // the tests are created and destroyed through it.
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
    // The smallest window X allows; a width or height of zero is an error there.
    QTest::newRow("one pixel") << QSize(1, 1);
    QTest::newRow("a strip as wide as the screen") << QSize(1920, 40);
}

void TestPlatform::readsClientSize()
{
    QFETCH(QSize, size);

    // The host stands away from the origin, so a size that had the position mixed into it would
    // not match.
    const quintptr host = display->createHostWindow(size.width(), size.height(), 17, 29);
    // No window has a negative size, so outputs left unwritten cannot pass for an answer.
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
    // An unmapped window still exists and keeps its geometry, so its size is readable though it is
    // not visible. Only destruction makes the size query fail.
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

    // Zero is X's None, the id that stands for no window.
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
    // The parent asked for does not exist, so the widget has to survive the request and still map.
    embed(orphan, handle, QSize(64, 48));
    QTRY_VERIFY_WITH_TIMEOUT(Platform::instance().isWindowVisible(orphan.winId()), kMapTimeoutMs);
    // A direct child of the root is expected, which a window manager that wraps windows in its own
    // frames could change.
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
    // The widget sits at (0, 0) in its host, yet (40, 50) is expected: windowInfo() gives the
    // place on the screen, not the one inside the parent.
    QCOMPARE(display->windowInfo(child).geometry, QRect(QPoint(40, 50), size));

    display->unmapWindow(host);
    // Unmapping a parent leaves the child's own mapped state alone; the child merely becomes
    // unviewable. A visibility test that looked only at whether the window itself is mapped would
    // fail on the next check.
    QVERIFY(display->windowInfo(child).mapped);
    QVERIFY(!Platform::instance().isWindowVisible(child));

    display->mapWindow(host);
    QVERIFY(Platform::instance().isWindowVisible(child));

    // X destroys a window's children along with it, even those made by another client, so the
    // widget's id names nothing from here on.
    display->destroyWindow(host);
    QVERIFY(!Platform::instance().isWindowVisible(host));
    QVERIFY(!Platform::instance().isWindowVisible(child));
}

// Windows of another client over a window of that client's, stacked as they are created: each
// new one on top.
void TestPlatform::seesWhatIsNotCovered_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QList<QRect>>("above");
    QTest::addColumn<bool>("seen");

    const QRect window(100, 80, 400, 300);
    QTest::newRow("alone") << window << QList<QRect>() << true;
    QTest::newRow("under a window as large") << window << QList<QRect>{window} << false;
    QTest::newRow("under a window over the whole screen")
        << window << QList<QRect>{QRect(0, 0, 1920, 1080)} << false;
    // Neither cover is enough alone. They span columns 90 to 289 and 290 to 509, which together
    // take in the window's 100 to 499, and rows 70 to 389 take in its 80 to 379. Testing the
    // covers one by one would wrongly report the window as seen.
    QTest::newRow("under two windows that cover it together")
        << window << QList<QRect>{QRect(90, 70, 200, 320), QRect(290, 70, 220, 320)} << false;
    // The cover ends at column 498, so column 499 of the window stays in view.
    QTest::newRow("one pixel column left uncovered")
        << window << QList<QRect>{QRect(100, 80, 399, 300)} << true;
    // The window's last column is 499 and the neighbour starts at 500: touching is not covering.
    QTest::newRow("beside a window")
        << window << QList<QRect>{QRect(500, 80, 400, 300)} << true;
    QTest::newRow("partly off the screen") << QRect(1800, 1000, 400, 300) << QList<QRect>() << true;
    // The screen's last column is 1919, so a window starting at 1920 is mapped but has no pixel on
    // it.
    QTest::newRow("wholly off the screen") << QRect(1920, 80, 400, 300) << QList<QRect>() << false;
    // Only 120 by 80 pixels of the window lie on the screen. The cover reaches exactly to the
    // screen's corner and hides those, while the rest of the window, though uncovered, must not
    // count.
    QTest::newRow("its part on the screen covered")
        << QRect(1800, 1000, 400, 300) << QList<QRect>{QRect(1700, 900, 220, 180)} << false;
}

void TestPlatform::seesWhatIsNotCovered()
{
    QFETCH(QRect, window);
    QFETCH(QList<QRect>, above);
    QFETCH(bool, seen);

    // The expected answer whenever nothing lies above the window; it is used both before the
    // covers are made and after they are gone.
    const bool onScreen = window.intersects(QRect(QPoint(0, 0), display->rootSize()));
    const quintptr subject = display->createHostWindow(window.width(), window.height(), window.x(), window.y());
    QCOMPARE(Platform::instance().isWindowSeen(subject), onScreen);
    QList<quintptr> covers;
    for (const QRect &cover : qAsConst(above))
        covers << display->createHostWindow(cover.width(), cover.height(), cover.x(), cover.y());
    QCOMPARE(Platform::instance().isWindowSeen(subject), seen);

    // Gone or unmapped, the covers hide nothing; the window unmapped cannot be seen.
    for (quintptr cover : qAsConst(covers))
        display->destroyWindow(cover);
    QCOMPARE(Platform::instance().isWindowSeen(subject), onScreen);
    display->unmapWindow(subject);
    QVERIFY(!Platform::instance().isWindowSeen(subject));
    display->destroyWindow(subject);
    QVERIFY(!Platform::instance().isWindowSeen(subject));
}

// A window of ours inside another client's, as the preview lives: seen through its host, so
// hidden by what covers the host and by the host's own edges.
void TestPlatform::seesAnEmbeddedWindowThroughItsHost_data()
{
    QTest::addColumn<QPoint>("place"); // in the host
    QTest::addColumn<QRect>("cover");  // on the screen; empty for none
    QTest::addColumn<bool>("seen");

    QTest::newRow("inside its host") << QPoint(0, 0) << QRect() << true;
    QTest::newRow("its host covered") << QPoint(0, 0) << QRect(30, 40, 320, 200) << false;
    // The cover ends at (279, 189) on the screen and the window starts at (290, 200), so the part
    // of it inside the host, 51 by 37 pixels, stays clear.
    QTest::newRow("its host covered but not the window's corner")
        << QPoint(250, 150) << QRect(30, 40, 250, 150) << true;
    // The host is 301 pixels wide, so its last column is 300 and the window is clipped away whole,
    // though still mapped.
    QTest::newRow("placed past its host's edge") << QPoint(301, 0) << QRect() << false;
}

void TestPlatform::seesAnEmbeddedWindowThroughItsHost()
{
    QFETCH(QPoint, place);
    QFETCH(QRect, cover);
    QFETCH(bool, seen);

    const quintptr host = display->createHostWindow(301, 187, 40, 50);
    QWidget preview;
    embed(preview, host, QSize(100, 80));
    preview.move(place);
    QTRY_VERIFY_WITH_TIMEOUT(Platform::instance().isWindowVisible(preview.winId()), kMapTimeoutMs);
    // A move is a request that the server carries out later. Without this wait the question below
    // could be answered for the window's old place at the host's corner.
    QTRY_COMPARE_WITH_TIMEOUT(display->windowInfo(preview.winId()).geometry.topLeft(),
                              QPoint(40, 50) + place, kMapTimeoutMs);
    quintptr over = 0;
    if (!cover.isEmpty())
        over = display->createHostWindow(cover.width(), cover.height(), cover.x(), cover.y());
    QCOMPARE(Platform::instance().isWindowSeen(preview.winId()), seen);

    display->unmapWindow(host);
    QVERIFY(!Platform::instance().isWindowSeen(preview.winId()));
    if (over)
        display->destroyWindow(over);
    display->destroyWindow(host);
}

// A monitor that cannot say it is off is on. Xvfb has no DPMS, so that is all this server shows.
void TestPlatform::displayWithoutPowerManagementIsPowered()
{
    int eventBase = 0;
    int errorBase = 0;
    // Makes sure the server really lacks the extension, so that the answer below comes from the
    // fallback and not from a real power state.
    QVERIFY(!DPMSQueryExtension(QX11Info::display(), &eventBase, &errorBase));
    QVERIFY(Platform::instance().isDisplayPowered());
}

// While the saver holds the server's timers, it powers the monitor down by these answers.
void TestPlatform::powerLevelDueAfterIdleTime_data()
{
    QTest::addColumn<uint>("standby");
    QTest::addColumn<uint>("suspend");
    QTest::addColumn<uint>("off");
    QTest::addColumn<qulonglong>("idle");
    QTest::addColumn<int>("due");

    using T = DisplayPowerTimeouts;
    // Xorg's defaults: all three at ten minutes.
    QTest::newRow("defaults, a second short") << 600u << 600u << 600u << 599ull << int(T::On);
    // With equal timeouts all three levels fall due together, and the deepest one wins.
    QTest::newRow("defaults, reached") << 600u << 600u << 600u << 600ull << int(T::Off);
    // 450 seconds is past standby's 300 but short of suspend's 600.
    QTest::newRow("in steps, standby") << 300u << 600u << 900u << 450ull << int(T::Standby);
    QTest::newRow("in steps, suspend") << 300u << 600u << 900u << 899ull << int(T::Suspend);
    QTest::newRow("in steps, off") << 300u << 600u << 900u << 86400ull << int(T::Off);
    // A timeout of zero means the level is not used, not that it is due at once; otherwise standby
    // would be the answer here.
    QTest::newRow("unused levels skipped") << 0u << 0u << 120u << 119ull << int(T::On);
    QTest::newRow("only off used") << 0u << 0u << 120u << 120ull << int(T::Off);
    // Off is due at 300 although standby and suspend come later, so the levels cannot be assumed
    // to rise in time.
    QTest::newRow("out of order: off first") << 900u << 600u << 300u << 300ull << int(T::Off);
    QTest::newRow("no level used") << 0u << 0u << 0u << 86400ull << int(T::On);
}

void TestPlatform::powerLevelDueAfterIdleTime()
{
    QFETCH(uint, standby);
    QFETCH(uint, suspend);
    QFETCH(uint, off);
    QFETCH(qulonglong, idle);
    QFETCH(int, due);
    // The timeouts are passed in as numbers, which lets the rows cover settings that a server
    // without DPMS could not hold.
    QCOMPARE(int(DisplayPowerTimeouts(standby, suspend, off).levelAfter(idle)), due);
}

void TestPlatform::tellsWaylandSession_data()
{
    QTest::addColumn<QString>("platform");       // QT_QPA_PLATFORM
    QTest::addColumn<QString>("sessionType");    // XDG_SESSION_TYPE
    QTest::addColumn<QString>("waylandDisplay"); // WAYLAND_DISPLAY
    QTest::addColumn<bool>("wayland");

    const QString unset = kUnset;
    QTest::newRow("nothing set") << unset << unset << unset << false;
    QTest::newRow("a Wayland display alone: X11, as Qt 5.15 chooses") << unset << unset << "wayland-1" << false;
    QTest::newRow("Wayland session with its display") << unset << "wayland" << "wayland-1" << true;
    // Qt connects to the compositor's default display then.
    QTest::newRow("Wayland session without WAYLAND_DISPLAY") << unset << "wayland" << unset << true;
    QTest::newRow("Wayland session, QT_QPA_PLATFORM empty") << "" << "wayland" << "wayland-1" << true;
    QTest::newRow("X11 session with a Wayland display") << unset << "x11" << "wayland-1" << false;
    // A compositor started from a console: Qt takes X11, served by XWayland.
    QTest::newRow("console session with a Wayland display") << unset << "tty" << "wayland-1" << false;
    QTest::newRow("empty session type with a Wayland display") << unset << "" << "wayland-1" << false;
    QTest::newRow("session type in capitals") << unset << "Wayland" << "wayland-1" << false;
    QTest::newRow("QT_QPA_PLATFORM=wayland in an X11 session") << "wayland" << "x11" << unset << true;
    QTest::newRow("QT_QPA_PLATFORM=wayland, nothing else") << "wayland" << unset << unset << true;
    QTest::newRow("QT_QPA_PLATFORM=wayland-egl") << "wayland-egl" << "tty" << "wayland-1" << true;
    QTest::newRow("QT_QPA_PLATFORM=wayland;xcb, Wayland first") << "wayland;xcb" << unset << "wayland-1" << true;
    QTest::newRow("QT_QPA_PLATFORM=xcb;wayland, X11 first") << "xcb;wayland" << "wayland" << "wayland-1" << false;
    QTest::newRow("QT_QPA_PLATFORM=xcb in a Wayland session") << "xcb" << "wayland" << "wayland-1" << false;
    QTest::newRow("QT_QPA_PLATFORM=offscreen in a Wayland session") << "offscreen" << "wayland" << "wayland-1" << false;
}

// Asked of the environment, as the program asks it before Qt starts; put back after each row.
void TestPlatform::tellsWaylandSession()
{
    QFETCH(QString, platform);
    QFETCH(QString, sessionType);
    QFETCH(QString, waylandDisplay);
    QFETCH(bool, wayland);

    const auto platformKept = setForTheTest("QT_QPA_PLATFORM", platform);
    const auto sessionTypeKept = setForTheTest("XDG_SESSION_TYPE", sessionType);
    const auto waylandDisplayKept = setForTheTest("WAYLAND_DISPLAY", waylandDisplay);
    QCOMPARE(Platform::isWaylandSession(), wayland);
}

// The tests create widgets, which need a full GUI application, so a guiless main would not do.
TELLORIN_GUI_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
