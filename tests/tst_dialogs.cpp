#include "harness/DialogPreview.h"
#include "harness/GuiTestMain.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XDisplay.h"
#include "harness/XSession.h"
#include "settings/QtDialogSettings.h"
#include "settings/SettingsStore.h"
#include "views/QtSolarLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kExitTimeoutMs = 30000;
const int kChangeTimeoutMs = 10000;
const int kFrameGapMs = 1000;
const int kToolTimeoutMs = 10000;
const int kPollMs = 50;
// The about dialog's author, link and e-mail lines.
const int kAboutLines = 3;
// _MOTIF_WM_HINTS: the functions field is valid, and the close function it may offer.
const uint kMotifFunctionsValid = 0x1;
const uint kMotifFunctionClose = 0x20;

// One property of a window as xprop reports it, "NAME(TYPE) = value".
QString windowProperty(const QString &display, quintptr window, const QString &name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-display"), display, QStringLiteral("-id"),
                 QString::number(window), name});
    xprop.waitForFinished(kToolTimeoutMs);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// The window that has the keyboard focus, as xdotool reads it from the server; 0 for none or
// for the window under the pointer.
quintptr inputFocus(const QString &display)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    xdotool.waitForFinished(kToolTimeoutMs);
    return xdotool.readAllStandardOutput().trimmed().toULongLong();
}

QString windowTitle(const QString &display, quintptr window)
{
    const QRegularExpression quoted(QStringLiteral("= \"(.*)\""));
    return quoted.match(windowProperty(display, window, QStringLiteral("_NET_WM_NAME"))).captured(1);
}

// The smallest and largest sizes the window asks for, from WM_NORMAL_HINTS.
QPair<QSize, QSize> sizeLimits(const QString &display, quintptr window)
{
    const QString hints = windowProperty(display, window, QStringLiteral("WM_NORMAL_HINTS"));
    auto limit = [&hints](const QString &which) {
        const QRegularExpressionMatch match
            = QRegularExpression(which + QStringLiteral(" size: (\\d+) by (\\d+)")).match(hints);
        return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt())
                                : QSize();
    };
    return {limit(QStringLiteral("minimum")), limit(QStringLiteral("maximum"))};
}

// Whether the window lets a window manager offer to close it (a close button).
bool offersClose(const QString &display, quintptr window)
{
    const QString hints = windowProperty(display, window, QStringLiteral("_MOTIF_WM_HINTS"));
    const QStringList fields = hints.section('=', 1).split(',', Qt::SkipEmptyParts);
    if (fields.size() < 2)
        return true;
    const uint flags = fields.at(0).trimmed().toUInt(nullptr, 16);
    const uint functions = fields.at(1).trimmed().toUInt(nullptr, 16);
    return !(flags & kMotifFunctionsValid) || (functions & kMotifFunctionClose);
}

// Where "About..." lies in the settings dialog, from the same dialog shown in the test's own
// process, with the program's fonts and style: the button row is laid out as it shows.
QPoint aboutButtonCentre()
{
    QtDialogSettings dialog{SettingsStore::Values()};
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return QPoint();
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("About..."))
            return button->mapTo(&dialog, button->rect().center());
    }
    return QPoint();
}

// The close-up view sits in the preview's top-right corner, where the layout puts it; its frame's
// top line is a light grey over the dark sky that nothing else in that corner draws. The line is
// looked for a row either side, so a preview found a pixel off still counts.
bool showsCloseUp(const QImage &screen, const QRect &preview)
{
    const QRect closeUp = QtSolarLayout(preview.size()).closeUp().translated(preview.topLeft());
    for (int y = closeUp.top() - 1; y <= closeUp.top() + 1; ++y) {
        int grey = 0;
        for (int x = closeUp.left() + 1; x <= closeUp.right(); ++x) {
            const QColor colour = screen.pixelColor(x, y);
            grey += qMin(colour.red(), qMin(colour.green(), colour.blue())) > 90;
        }
        if (grey > closeUp.width() * 8 / 10)
            return true;
    }
    return false;
}
} // namespace

// The settings dialog and the about dialog of the real program, driven by real input: once the
// dialog is active with the keyboard focus on its first control, Tab walks the controls in their grid order ("Show info", "Show planet",
// "Show time", "Show title", the interval slider, "Random planet", "Planet orbit", OK,
// "About...") and space presses the one reached. What the program shows only as pixels is read
// from the same dialog's widgets in the test's own process, on the test's own display.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensFromTheCommandLine_data();
    void opensFromTheCommandLine();
    void controlsActOnThePreviewAtOnce();
    void aboutOpensOverTheRunningPreview_data();
    void aboutOpensOverTheRunningPreview();
    void aboutLinksToTheShippedGuide();
    void intervalSliderShowsItsSeconds();

private:
    bool previewAnimates(const QRect &preview, const QRect &excluded = QRect());
    bool activateDialog(const XDisplay::WindowInfo &dialog, const QRect &preview);
    bool waitForFocus(quintptr window);
    XDisplay::WindowInfo openAbout(const SaverProcess &saver, const XDisplay::WindowInfo &dialog,
                                   const QRect &preview, bool byClick = false);
    void pressTimes(quint32 keysym, int times);

    XSession session;
};

void TestDialogs::initTestCase()
{
    QVERIFY2(session.start(), qPrintable(session.errorString()));
}

bool TestDialogs::previewAnimates(const QRect &preview, const QRect &excluded)
{
    const QImage first = session.display->grabRoot();
    QTest::qWait(kFrameGapMs);
    const QImage later = session.display->grabRoot();
    return XDisplay::changedPixels(first, later, preview)
           > XDisplay::changedPixels(first, later, preview & excluded);
}

// A click into the preview makes the dialog the active window; a dialog that gets activated
// without a focused control gives the focus to its first. The toolkit asks the X server for the
// input focus on the click, and keys sent before the server has moved it would reach the dialog
// before it knows it is active.
bool TestDialogs::activateDialog(const XDisplay::WindowInfo &dialog, const QRect &preview)
{
    session.display->moveTo(preview.center().x(), preview.center().y());
    session.display->click(1);
    return waitForFocus(dialog.id);
}

bool TestDialogs::waitForFocus(quintptr window)
{
    QDeadlineTimer deadline(kChangeTimeoutMs);
    while (inputFocus(session.server.display()) != window) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(kPollMs);
    }
    return true;
}

// Presses "About...", from the keyboard or by a click, and waits for the about dialog to take the
// keyboard focus; until the toolkit has made the modal dialog the active window, keys would reach
// the blocked settings dialog and be dropped.
XDisplay::WindowInfo TestDialogs::openAbout(const SaverProcess &saver,
                                            const XDisplay::WindowInfo &dialog, const QRect &preview,
                                            bool byClick)
{
    if (!activateDialog(dialog, preview))
        return {};
    if (byClick) {
        const QPoint button = dialog.geometry.topLeft() + aboutButtonCentre();
        session.display->moveTo(button.x(), button.y());
        session.display->click(1);
    } else {
        for (int i = 0; i < 8; ++i)
            session.display->pressKey(XK_Tab);
        session.display->pressKey(XK_space);
    }
    if (!session.display->waitForWindows(saver.pid(), 2, kWindowTimeoutMs))
        return {};
    for (const XDisplay::WindowInfo &window : session.display->viewableWindowsOf(saver.pid())) {
        if (window.id != dialog.id)
            return waitForFocus(window.id) ? window : XDisplay::WindowInfo();
    }
    return {};
}

void TestDialogs::pressTimes(quint32 keysym, int times)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(session.display->pressKey(keysym));
}

void TestDialogs::opensFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no argument") << QStringList();
    QTest::newRow("/c") << QStringList{"/c"};
    QTest::newRow("/C") << QStringList{"/C"};
    QTest::newRow("/c:1234, the owner ignored") << QStringList{"/c:1234"};
    QTest::newRow("-c, a dash for the slash") << QStringList{"-c"};
}

void TestDialogs::opensFromTheCommandLine()
{
    QFETCH(QStringList, arguments);

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start(arguments), qPrintable(saver.errorString()));
    const auto [dialog, preview] = DialogPreview::waitFor(*session.display, saver.pid(), kWindowTimeoutMs);
    QVERIFY2(dialog.id, saver.standardError().constData());

    QCOMPARE(session.display->viewableWindowsOf(saver.pid()).size(), 1);
    QCOMPARE(windowTitle(session.server.display(), dialog.id), QStringLiteral("Settings"));
    const QPair<QSize, QSize> limits = sizeLimits(session.server.display(), dialog.id);
    QCOMPARE(limits.first, dialog.geometry.size());
    QCOMPARE(limits.second, dialog.geometry.size());
    QVERIFY(!offersClose(session.server.display(), dialog.id));
    QVERIFY2(preview.width() > dialog.geometry.width() / 2, qPrintable(QString::number(preview.width())));
    QVERIFY(previewAnimates(preview));

    // Return presses the dialog's default button, OK.
    QVERIFY(activateDialog(dialog, preview));
    QVERIFY(session.display->pressKey(XK_Return));
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(QFileInfo::exists(saver.settingsPath()));
}

void TestDialogs::controlsActOnThePreviewAtOnce()
{
    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({}), qPrintable(saver.errorString()));
    const auto [dialog, preview] = DialogPreview::waitFor(*session.display, saver.pid(), kWindowTimeoutMs);
    QVERIFY2(dialog.id, saver.standardError().constData());
    // The close-up view shows from the preview's second frame on.
    QTRY_VERIFY_WITH_TIMEOUT(showsCloseUp(session.display->grabRoot(), preview), kChangeTimeoutMs);

    QVERIFY(activateDialog(dialog, preview));
    pressTimes(XK_Tab, 1);
    QVERIFY(session.display->pressKey(XK_space)); // "Show planet" off
    QTRY_VERIFY_WITH_TIMEOUT(!showsCloseUp(session.display->grabRoot(), preview), kChangeTimeoutMs);
    QVERIFY(previewAnimates(preview));

    pressTimes(XK_Tab, 3);
    QVERIFY(session.display->pressKey(XK_Page_Up)); // the interval slider, 10 s to 15 s
    pressTimes(XK_Tab, 3);
    QVERIFY(session.display->pressKey(XK_space)); // OK
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);

    QSettings saved(saver.settingsPath(), QSettings::IniFormat);
    QCOMPARE(saved.value("Planet").toString(), QStringLiteral("false"));
    QCOMPARE(saved.value("TimerCHange").toString(), QStringLiteral("15000"));
    for (const char *untouched : {"Info", "PlanetOrbit", "PlanetRandom", "Time", "Title"})
        QCOMPARE(saved.value(untouched).toString(), QStringLiteral("true"));
}

void TestDialogs::aboutOpensOverTheRunningPreview_data()
{
    QTest::addColumn<bool>("byClick");

    QTest::newRow("Tab and space") << false;
    QTest::newRow("a click on About...") << true;
}

// The about dialog shows its author, link and address on its face over the preview, which
// goes on drawing around it, not over it. The screen is read from the server as one image of the
// root window, as it holds the screen: xwd -root shows a black rectangle wherever one of the
// program's windows lies over another (the about dialog here, on Xvfb and on Xorg, with or
// without a window manager), where the screen has the window's pixels.
void TestDialogs::aboutOpensOverTheRunningPreview()
{
    QFETCH(bool, byClick);

    SaverProcess saver(session.server.display());
    QVERIFY2(saver.start({}), qPrintable(saver.errorString()));
    const auto [dialog, preview] = DialogPreview::waitFor(*session.display, saver.pid(), kWindowTimeoutMs);
    QVERIFY2(dialog.id, saver.standardError().constData());

    const XDisplay::WindowInfo about = openAbout(saver, dialog, preview, byClick);
    QVERIFY(about.id);
    QVERIFY2((about.geometry & preview) == about.geometry, "the about dialog is not over the preview");
    QTRY_VERIFY_WITH_TIMEOUT(DialogPreview::showsText(session.display->grabRoot(), about.geometry,
                                                      kAboutLines),
                             kChangeTimeoutMs);

    QCOMPARE(windowTitle(session.server.display(), about.id), QStringLiteral("About Tellorin"));
    const QPair<QSize, QSize> limits = sizeLimits(session.server.display(), about.id);
    QCOMPARE(limits.first, about.geometry.size());
    QCOMPARE(limits.second, about.geometry.size());
    QVERIFY(!offersClose(session.server.display(), about.id));
    QVERIFY(previewAnimates(preview, about.geometry));
    // The frames drawn meanwhile left the dialog on top.
    QVERIFY(DialogPreview::showsText(session.display->grabRoot(), about.geometry, kAboutLines));

    QVERIFY(session.display->pressKey(XK_Return)); // its default button, OK
    QTRY_COMPARE_WITH_TIMEOUT(session.display->viewableWindowsOf(saver.pid()).size(), 1, kChangeTimeoutMs);
    QVERIFY(saver.isRunning());
    QVERIFY(previewAnimates(preview));

    // The focus is back on "About...", where Return would open it again; Escape closes the
    // settings dialog as OK does.
    QVERIFY(activateDialog(dialog, preview));
    QVERIFY(session.display->pressKey(XK_Escape));
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    QCOMPARE(saver.exitCode(), 0);
}

// Built without a web address, the link opens the user guide of the source tree (the program
// is not installed) through the desktop's opener, xdg-open, which a script stands in for here.
void TestDialogs::aboutLinksToTheShippedGuide()
{
    QTemporaryDir opener;
    QVERIFY(opener.isValid());
    const QString opened = opener.filePath(QStringLiteral("opened"));
    const QString xdgOpen = opener.filePath(QStringLiteral("xdg-open"));
    QFile script(xdgOpen);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(opened) + "'\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

    SaverProcess saver(session.server.display());
    saver.setEnvironmentValue(QStringLiteral("PATH"),
                              opener.path() + ':' + QString::fromLocal8Bit(qgetenv("PATH")));
    QVERIFY2(saver.start({}), qPrintable(saver.errorString()));
    const auto [dialog, preview] = DialogPreview::waitFor(*session.display, saver.pid(), kWindowTimeoutMs);
    QVERIFY2(dialog.id, saver.standardError().constData());
    const XDisplay::WindowInfo about = openAbout(saver, dialog, preview);
    QVERIFY(about.id);

    // The about dialog starts with its link line focused; Tab reaches the link in it.
    QVERIFY(session.display->pressKey(XK_Tab));
    QVERIFY(session.display->pressKey(XK_Return));
    const QString guide = QStringLiteral(TELLORIN_SOURCE_DIR "/doc/user-guide.html");
    QVERIFY(QFileInfo::exists(guide));
    const auto openedUrls = [&opened] {
        QFile file(opened);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(openedUrls(), QUrl::fromLocalFile(guide).toString() + '\n',
                              kChangeTimeoutMs);
    QCOMPARE(session.display->viewableWindowsOf(saver.pid()).size(), 2);
}

// The slider's seconds follow it to both ends of its range and back, in a label beside it that
// keeps its place and width, so the slider keeps its length, and shows the whole of its text.
void TestDialogs::intervalSliderShowsItsSeconds()
{
    XDisplay input(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    QVERIFY(input.isOpen());
    QtDialogSettings dialog{SettingsStore::Values()};
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    QSlider *slider = dialog.findChild<QSlider *>();
    QVERIFY(slider);
    slider->setFocus();
    QLabel *seconds = nullptr;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("10 s"))
            seconds = label;
    }
    QVERIFY2(seconds, "no label shows the slider's 10 s");
    const QRect track(slider->mapTo(&dialog, QPoint()), slider->size());
    const QRect place(seconds->mapTo(&dialog, QPoint()), seconds->size());
    QVERIFY2(place.left() > track.right() && place.top() < track.center().y()
                 && place.bottom() > track.center().y(),
             "the label is not beside the slider on its right");

    const QRect onScreen(seconds->mapToGlobal(QPoint()), seconds->size());
    QImage shown = input.grabRoot();
    const QList<QPair<quint32, QString>> moves{{XK_Page_Up, "15 s"}, {XK_End, "25 s"},
                                               {XK_Home, "1 s"}, {XK_Right, "2 s"}};
    for (const QPair<quint32, QString> &move : moves) {
        QVERIFY(input.pressKey(move.first));
        QTRY_COMPARE_WITH_TIMEOUT(seconds->text(), move.second, kChangeTimeoutMs);
        QCOMPARE(slider->value(), move.second.section(' ', 0, 0).toInt());
        QCOMPARE(QRect(slider->mapTo(&dialog, QPoint()), slider->size()), track);
        QCOMPARE(QRect(seconds->mapTo(&dialog, QPoint()), seconds->size()), place);
        QVERIFY2(seconds->contentsRect().width()
                     >= seconds->fontMetrics().horizontalAdvance(move.second),
                 qPrintable(move.second));
        // The new text is on the screen, not only in the widget.
        QTRY_VERIFY_WITH_TIMEOUT(XDisplay::changedPixels(shown, input.grabRoot(), onScreen) > 0,
                                 kChangeTimeoutMs);
        shown = input.grabRoot();
        QVERIFY2(DialogPreview::darkPixels(shown, onScreen) > 0, qPrintable(move.second));
    }
}

TELLORIN_GUI_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
