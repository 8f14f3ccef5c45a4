#include "harness/DialogPreview.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/WineSession.h"

#include <QSettings>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kExitTimeoutMs = 30000;
const int kFocusMs = 1000;
const int kChangeTimeoutMs = 10000;
// The about dialog's author, link and e-mail lines.
const int kAboutLines = 3;
} // namespace

// Tellorin.scr's settings dialog under Wine, as Windows opens it: from the Screen Saver
// settings' "Settings" button (/c, with or without the owner's handle) or by a double click on
// the file (no argument). OK writes the settings where Windows users' programs keep them. The
// dialog's live preview is an OpenGL window inside it, which Wine 8 does not show (it keeps
// such windows under a hidden one of its own): its drawing is the one the Linux dialog tests
// prove.
class TestWindowsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAndWritesBesideTheProgram_data();
    void opensAndWritesBesideTheProgram();
    void writesPerUserBesideAReadOnlyProgram();
    void aboutShowsOverTheDialog();
    void answersInAMessageBox_data();
    void answersInAMessageBox();

private:
    void activate(const XDisplay::WindowInfo &dialog);
    bool closeWithOk(SaverProcess &saver, const XDisplay::WindowInfo &dialog);

    WineSession session;
};

void TestWindowsDialog::initTestCase()
{
    QVERIFY2(session.start(), qPrintable(session.errorString()));
}

// A click into the dialog makes it the active window.
void TestWindowsDialog::activate(const XDisplay::WindowInfo &dialog)
{
    session.display->moveTo(dialog.geometry.center().x(), dialog.geometry.top() + dialog.geometry.height() / 3);
    session.display->click(1);
    QTest::qWait(kFocusMs);
}

// Return presses the active dialog's default button.
bool TestWindowsDialog::closeWithOk(SaverProcess &saver, const XDisplay::WindowInfo &dialog)
{
    activate(dialog);
    return session.display->pressKey(XK_Return) && saver.waitForExit(kExitTimeoutMs)
           && saver.exitStatus() == QProcess::NormalExit && saver.exitCode() == 0;
}

void TestWindowsDialog::opensAndWritesBesideTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no argument") << QStringList();
    QTest::newRow("/c") << QStringList{"/c"};
    QTest::newRow("/c:<owner>, the owner ignored") << QStringList{"/c:65554"};
}

void TestWindowsDialog::opensAndWritesBesideTheProgram()
{
    QFETCH(QStringList, arguments);

    SaverProcess saver(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    session.wine->prepare(saver);
    QVERIFY2(saver.start(arguments), qPrintable(saver.errorString()));
    const XDisplay::WindowInfo dialog = session.display->waitForSettledWindow(saver.pid(), kWindowTimeoutMs);
    QVERIFY(dialog.id);
    QCOMPARE(session.display->viewableWindowsOf(saver.pid()).size(), 1);

    QVERIFY(closeWithOk(saver, dialog));
    const QSettings saved(saver.settingsPath(), QSettings::IniFormat);
    QCOMPARE(saved.allKeys().size(), 7);
}

// An administrator's copy in the Windows folder, which users cannot write: the settings go to
// the user's own application data, and the program's folder stays as it was.
void TestWindowsDialog::writesPerUserBesideAReadOnlyProgram()
{
    const QString perUser = session.wine->userFolder(QStringLiteral("AppData/Local/Tellorin/Tellorin.ini"));
    QVERIFY(!perUser.isEmpty());
    QVERIFY(!QFileInfo::exists(perUser));

    SaverProcess saver(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    session.wine->prepare(saver);
    QVERIFY(QFile::copy(windowsProgram(QStringLiteral("Tellorin.scr")), saver.programPath()));
    if (!saver.setFolderImmutable(true))
        QSKIP("chattr +i is refused here, so the program's folder cannot be kept read-only");
    const auto unlock = qScopeGuard([&saver] { saver.setFolderImmutable(false); });

    QVERIFY2(saver.start({"/c"}), qPrintable(saver.errorString()));
    const XDisplay::WindowInfo dialog = session.display->waitForSettledWindow(saver.pid(), kWindowTimeoutMs);
    QVERIFY(dialog.id);
    QVERIFY(closeWithOk(saver, dialog));

    const QSettings saved(perUser, QSettings::IniFormat);
    QCOMPARE(saved.allKeys().size(), 7);
    QCOMPARE(QDir(saver.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Tellorin.scr"});
}

// "About..." (the ninth control, after the dialog's six check boxes, its slider and OK) opens
// the about dialog over the settings dialog, its lines of text on its face.
void TestWindowsDialog::aboutShowsOverTheDialog()
{
    SaverProcess saver(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    session.wine->prepare(saver);
    QVERIFY2(saver.start({"/c"}), qPrintable(saver.errorString()));
    const XDisplay::WindowInfo dialog = session.display->waitForSettledWindow(saver.pid(), kWindowTimeoutMs);
    QVERIFY(dialog.id);

    activate(dialog);
    for (int i = 0; i < 8; ++i)
        QVERIFY(session.display->pressKey(XK_Tab));
    QVERIFY(session.display->pressKey(XK_space));
    QVERIFY(session.display->waitForWindows(saver.pid(), 2, kWindowTimeoutMs));
    XDisplay::WindowInfo about;
    for (const XDisplay::WindowInfo &window : session.display->viewableWindowsOf(saver.pid())) {
        if (window.id != dialog.id)
            about = window;
    }
    QVERIFY2((about.geometry & dialog.geometry) == about.geometry, "the about dialog is not over the dialog");
    QTRY_VERIFY_WITH_TIMEOUT(DialogPreview::showsText(session.display->grabRoot(), about.geometry, kAboutLines),
                             kChangeTimeoutMs);

    QVERIFY(session.display->pressKey(XK_Return)); // its OK
    QTRY_COMPARE_WITH_TIMEOUT(session.display->viewableWindowsOf(saver.pid()).size(), 1, kChangeTimeoutMs);
    // The focus is back on "About...", which Return would press again; Escape closes the dialog.
    activate(dialog);
    QVERIFY(session.display->pressKey(XK_Escape));
    QVERIFY(saver.waitForExit(kExitTimeoutMs));
    QCOMPARE(saver.exitCode(), 0);
}

void TestWindowsDialog::answersInAMessageBox_data()
{
    QTest::addColumn<QString>("argument");

    QTest::newRow("/?") << "/?";
    QTest::newRow("--help") << "--help";
    QTest::newRow("--version") << "--version";
}

// A Windows program started from Explorer or a shortcut has no console to print to: the help
// and the version come in a message box, which OK (Return) closes, and nothing is written.
void TestWindowsDialog::answersInAMessageBox()
{
    QFETCH(QString, argument);

    SaverProcess saver(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    session.wine->prepare(saver);
    QVERIFY2(saver.start({argument}), qPrintable(saver.errorString()));
    const XDisplay::WindowInfo box = session.display->waitForSettledWindow(saver.pid(), kWindowTimeoutMs);
    QVERIFY(box.id);
    QVERIFY(box.geometry.width() < session.display->rootSize().width()); // not a saver

    QVERIFY(closeWithOk(saver, box));
    QCOMPARE(QDir(saver.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Tellorin.scr"});
}

QTEST_GUILESS_MAIN(TestWindowsDialog)
#include "tst_windowsdialog.moc"
