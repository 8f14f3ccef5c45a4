#include "app/Qt1.h"
#include "platform/Platform.h"

#include "harness/GuiTestMain.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"
#include "views/QtSolarLayout.h"

#include <QtTest>

#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

namespace {
const int kExitTimeoutMs = 15000; // the saver ends at once; this only catches one that hangs
const int kAliveMs = 3000;
const int kMoveSpacingMs = 100; // a hand's pace
const int kServerTimeoutS = 2; // the X server's own blanking, shortened to fit a test

enum InputKind { KeyInput, ButtonInput, MovesInput };

void setServerTimeout(Display *connection, int seconds)
{
    XSetScreenSaver(connection, seconds, seconds, PreferBlanking, AllowExposures);
    XSync(connection, False);
}

void startServerBlanking(Display *connection)
{
    XForceScreenSaver(connection, ScreenSaverActive);
    XSync(connection, False);
}

// True when the pointer shows no pixel where it is now.
bool cursorIsBlank(Display *connection)
{
    XFixesCursorImage *image = XFixesGetCursorImage(connection);
    if (!image)
        return false;
    bool blank = true;
    for (int i = 0; i < image->width * image->height; ++i)
        blank = blank && (image->pixels[i] & 0xff000000ul) == 0;
    XFree(image);
    return blank;
}

Window focusedWindow(Display *connection)
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(connection, &focus, &revertTo);
    return focus;
}

void giveFocusTo(Display *connection, quintptr window)
{
    XSetInputFocus(connection, Window(window), RevertToParent, CurrentTime);
    XSync(connection, False);
}

bool hasFocus(Display *connection, const QList<XDisplay::WindowInfo> &windows)
{
    const Window focus = focusedWindow(connection);
    return std::any_of(windows.cbegin(), windows.cend(),
                       [focus](const XDisplay::WindowInfo &info) { return info.id == focus; });
}

// count distinct pointer positions inside the screen whose top-left corner is origin.
void moveWithin(XDisplay &display, const QPoint &origin, int count)
{
    for (int i = 0; i < count; ++i) {
        display.moveTo(origin.x() + 200 + 9 * i, origin.y() + 200 + 7 * i);
        QTest::qWait(kMoveSpacingMs);
    }
}

bool endedCleanly(SaverProcess &saver)
{
    return saver.waitForExit(kExitTimeoutMs) && saver.exitStatus() == QProcess::NormalExit
           && saver.exitCode() == 0;
}
} // namespace

// The saver's hold on the user and on the X server: the program that runs on every screen
// ends at the first key, button or sustained movement, hides the pointer, and keeps the
// server's own blanking off while it runs.
class TestSaverInput : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void flagHoldsServerBlankingOff_data();
    void flagHoldsServerBlankingOff();

    void endsOnInput_data();
    void endsOnInput();
    void countsMovesPerWindow();
    void hidesPointerOnEveryScreen();
    void holdsServerBlankingOffWhileRunning_data();
    void holdsServerBlankingOffWhileRunning();
};

void TestSaverInput::cleanup()
{
    Platform::instance().setSaverRunning(false);
}

void TestSaverInput::flagHoldsServerBlankingOff_data()
{
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<bool>("blankingFirst");
    QTest::addColumn<bool>("heldOff");

    QTest::newRow("running") << QList<bool>{true} << false << true;
    QTest::newRow("running, the server blanking already") << QList<bool>{true} << true << true;
    QTest::newRow("running, then stopped") << QList<bool>{true, false} << false << false;
    QTest::newRow("running twice, stopped once") << QList<bool>{true, true, false} << false << false;
    QTest::newRow("stopped without running") << QList<bool>{false} << false << false;
}

// In this process, through the Xlib connection Qt uses.
void TestSaverInput::flagHoldsServerBlankingOff()
{
    QFETCH(QList<bool>, calls);
    QFETCH(bool, blankingFirst);
    QFETCH(bool, heldOff);

    const XDisplay::Connection observer = XDisplay::openConnection(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    QVERIFY(observer);
    setServerTimeout(observer.get(), kServerTimeoutS);
    if (blankingFirst) {
        startServerBlanking(observer.get());
        QTRY_COMPARE(XDisplay::serverSaverState(observer.get()), ScreenSaverOn);
    } else {
        XResetScreenSaver(observer.get());
    }

    for (bool running : calls)
        Platform::instance().setSaverRunning(running);

    if (heldOff) {
        QTRY_VERIFY(XDisplay::serverSaverState(observer.get()) != ScreenSaverOn);
        QTest::qWait(2 * kServerTimeoutS * 1000);
        QVERIFY(XDisplay::serverSaverState(observer.get()) != ScreenSaverOn);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(XDisplay::serverSaverState(observer.get()), ScreenSaverOn,
                                  5 * kServerTimeoutS * 1000);
    }
}

void TestSaverInput::endsOnInput_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value"); // keysym, button number or number of moves
    QTest::addColumn<bool>("overCloseUp"); // the pointer over the close-up view, drawn in the saver's window

    QTest::newRow("letter key") << int(KeyInput) << int(XK_a) << false;
    QTest::newRow("Escape") << int(KeyInput) << int(XK_Escape) << false;
    QTest::newRow("Shift alone") << int(KeyInput) << int(XK_Shift_L) << false;
    QTest::newRow("Control alone") << int(KeyInput) << int(XK_Control_L) << false;
    QTest::newRow("left button") << int(ButtonInput) << 1 << false;
    QTest::newRow("middle button") << int(ButtonInput) << 2 << false;
    QTest::newRow("right button") << int(ButtonInput) << 3 << false;
    QTest::newRow("wheel (button 4)") << int(ButtonInput) << 4 << false;
    QTest::newRow("twelfth move") << int(MovesInput) << Qt1::mouseMovesTolerated + 1 << false;
    QTest::newRow("left button over the close-up") << int(ButtonInput) << 1 << true;
    QTest::newRow("twelfth move over the close-up") << int(MovesInput) << Qt1::mouseMovesTolerated + 1 << true;
}

// On two screens, with the keyboard focus on another client's window when the saver starts,
// as it is on a desktop.
void TestSaverInput::endsOnInput()
{
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(bool, overCloseUp);

    XSession session;
    QVERIFY2(session.start(2) && session.openOwnConnection(), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const XDisplay::Connection &own = session.own;
    const quintptr other = session.makeHost(QRect(50, 50, 300, 200));
    giveFocusTo(own.get(), other);

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY(display.waitForWindows(saver.pid(), 2, kWindowTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(hasFocus(own.get(), display.viewableWindowsOf(saver.pid())),
                             kWindowTimeoutMs);

    // The pointer goes 20 pixels inside the first screen's close-up view: moveWithin begins 200
    // pixels right of and below the origin it is given.
    const QRect firstScreen = session.server.screens().value(0);
    const QPoint closeUp = QtSolarLayout(firstScreen.size()).closeUp().topLeft() + firstScreen.topLeft();
    const QPoint origin = overCloseUp ? closeUp + QPoint(20 - 200, 20 - 200) : QPoint(0, 0);
    if (kind == KeyInput) {
        QVERIFY(display.pressKey(quint32(value)));
    } else if (kind == ButtonInput) {
        if (overCloseUp)
            moveWithin(display, origin, 1);
        display.click(value);
    } else {
        moveWithin(display, origin, value);
    }

    QVERIFY2(endedCleanly(saver), saver.standardError().constData());
    QVERIFY(QFile::exists(saver.settingsPath()));
}

// Eleven moves over each screen's window, 22 in all, leave the saver running: every window
// keeps its own count. The twelfth over one window ends it.
void TestSaverInput::countsMovesPerWindow()
{
    XSession session;
    QVERIFY2(session.start(2), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const QList<QRect> screens = session.server.screens();
    QCOMPARE(screens.size(), 2);

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY(display.waitForWindows(saver.pid(), 2, kWindowTimeoutMs));

    moveWithin(display, screens.at(0).topLeft(), Qt1::mouseMovesTolerated);
    moveWithin(display, screens.at(1).topLeft(), Qt1::mouseMovesTolerated);
    QTest::qWait(kAliveMs);
    QVERIFY(saver.isRunning());

    display.moveTo(screens.at(1).center().x(), screens.at(1).center().y());
    QVERIFY2(endedCleanly(saver), saver.standardError().constData());
}

void TestSaverInput::hidesPointerOnEveryScreen()
{
    XSession session;
    QVERIFY2(session.start(2) && session.openOwnConnection(), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const XDisplay::Connection &own = session.own;
    const QList<QRect> screens = session.server.screens();
    // Without the saver the root window's cursor shows.
    display.moveTo(screens.at(0).center().x(), screens.at(0).center().y());
    QVERIFY(!cursorIsBlank(own.get()));

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY(display.waitForWindows(saver.pid(), 2, kWindowTimeoutMs));

    for (const QRect &screen : screens) {
        display.moveTo(screen.center().x() + 1, screen.center().y() + 1);
        QTRY_VERIFY(cursorIsBlank(own.get()));
    }
    QVERIFY(saver.isRunning());
}

void TestSaverInput::holdsServerBlankingOffWhileRunning_data()
{
    QTest::addColumn<bool>("blankingFirst");

    QTest::newRow("server idle") << false;
    QTest::newRow("server blanking when the saver starts") << true;
}

// The server's own blanking must not start over the saver, must end if it had begun, and
// must come back once the saver has gone.
void TestSaverInput::holdsServerBlankingOffWhileRunning()
{
    QFETCH(bool, blankingFirst);

    XSession session;
    QVERIFY2(session.start() && session.openOwnConnection(), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const XDisplay::Connection &observer = session.own;
    setServerTimeout(observer.get(), kServerTimeoutS);
    if (blankingFirst) {
        startServerBlanking(observer.get());
        QCOMPARE(XDisplay::serverSaverState(observer.get()), ScreenSaverOn);
    }

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY(display.waitForWindows(saver.pid(), 1, kWindowTimeoutMs));
    QTRY_VERIFY(XDisplay::serverSaverState(observer.get()) != ScreenSaverOn);
    QTest::qWait(2 * kServerTimeoutS * 1000);
    QVERIFY(XDisplay::serverSaverState(observer.get()) != ScreenSaverOn);
    QVERIFY(saver.isRunning());

    QVERIFY(display.pressKey(XK_space));
    QVERIFY2(endedCleanly(saver), saver.standardError().constData());
    QTRY_COMPARE_WITH_TIMEOUT(XDisplay::serverSaverState(observer.get()), ScreenSaverOn,
                              5 * kServerTimeoutS * 1000);
}

TELLORIN_GUI_TEST_MAIN(TestSaverInput)
#include "tst_saverinput.moc"
