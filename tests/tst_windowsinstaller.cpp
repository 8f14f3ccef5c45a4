#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/WindowTimeout.h"
#include "harness/WineSession.h"

#include <QMap>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kSceneTimeoutMs = 60000;
const int kExitTimeoutMs = 30000;
const int kOpenTimeoutMs = 30000;
const int kUninstallTimeoutMs = 60000;
const int kFocusMs = 1000;
const int kToolTimeoutMs = 60000;
const QString kPackage = QStringLiteral("Tellorin-" TELLORIN_VERSION);
const QString kUninstallKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tellorin");
const QString kDesktopKey = QStringLiteral("HKCU\\Control Panel\\Desktop");

using RegistryValues = QMap<QString, QString>;

// A key's values as Wine's reg prints them, a line each: name, type and value, four blanks
// apart. Empty when the key is not there; the 64-bit view, where a 64-bit program writes.
RegistryValues readKey(const WinePrefix &wine, const QString &key)
{
    RegistryValues values;
    const QByteArray listing = wine.run(QStringLiteral("reg"), {QStringLiteral("query"), key,
                                                                 QStringLiteral("/reg:64")});
    for (const QByteArray &line : listing.split('\n')) {
        const QStringList fields = QString::fromUtf8(line).trimmed().split(QStringLiteral("    "));
        if (fields.size() >= 2 && fields.at(1).startsWith(QLatin1String("REG_")))
            values.insert(fields.at(0), fields.mid(2).join(QStringLiteral("    ")));
    }
    return values;
}

// The screen-saver values of the desktop key, all that the installer may change there.
RegistryValues saverValues(const WinePrefix &wine)
{
    RegistryValues values = readKey(wine, kDesktopKey);
    for (const QString &name : values.keys()) {
        if (name.compare(QLatin1String("SCRNSAVE.EXE"), Qt::CaseInsensitive) != 0
            && name != QLatin1String("ScreenSaveActive"))
            values.remove(name);
    }
    return values;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes an installed file differ from the setup's, as an older version's would; false if it
// could not be written.
bool makeOlder(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write("an older version") > 0;
}

// Runs a Windows program to its end: its exit status, or -1 if it did not end by itself in time.
int statusOfRun(const WinePrefix &wine, const QString &program, const QStringList &arguments)
{
    QProcess process;
    wine.start(process, program, arguments);
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// Runs a Windows program to its end; true if it ended with status 0.
bool runsToEnd(const WinePrefix &wine, const QString &program, const QStringList &arguments)
{
    return statusOfRun(wine, program, arguments) == 0;
}

// The setup's exit status, run silently for all users or for the current user; an
// administrator, as Wine's user is, gets the install for all users unless he asks.
int statusOfSetup(const WinePrefix &wine, bool allUsers)
{
    return statusOfRun(wine, windowsProgram(kPackage + QStringLiteral("-setup.exe")),
                       allUsers ? QStringList{"/S"} : QStringList{"/S", "/CurrentUser"});
}

// Where one kind of install puts things, as host paths in the prefix and as Windows sees them.
struct Layout
{
    QString folder; // the documents and the uninstaller
    QString saver;  // Tellorin.scr
    QString root;   // of the uninstall key

    QString windowsPath(const WinePrefix &wine, const QString &hostPath) const
    {
        return QStringLiteral("C:\\")
               + QDir(wine.path() + QStringLiteral("/drive_c")).relativeFilePath(hostPath).replace('/', '\\');
    }
};

Layout layoutFor(const WinePrefix &wine, bool allUsers)
{
    if (allUsers) {
        return {wine.path() + QStringLiteral("/drive_c/Program Files/Tellorin"),
                wine.path() + QStringLiteral("/drive_c/windows/system32/Tellorin.scr"),
                QStringLiteral("HKLM")};
    }
    const QString folder = wine.userFolder(QStringLiteral("AppData/Local/Programs/Tellorin"));
    return {folder, folder + QStringLiteral("/Tellorin.scr"), QStringLiteral("HKCU")};
}

// The uninstaller's exit status, run silently as a caller that waits for it runs it: from a copy
// elsewhere, told its folder with "_?=", which stops it from starting a copy of its own and
// returning at once. NSIS takes that folder, the last argument, unquoted to the end of the
// command line, and Wine quotes an argument with a space: so the folder goes as words.
int statusOfUninstall(const WinePrefix &wine, const Layout &layout, const QStringList &options = {})
{
    QTemporaryDir copyFolder;
    const QString copy = copyFolder.filePath(QStringLiteral("Uninstall.exe"));
    if (!QFile::copy(layout.folder + QStringLiteral("/Uninstall.exe"), copy))
        return -1;
    const QStringList folder = (QStringLiteral("_?=") + layout.windowsPath(wine, layout.folder)).split(' ');
    return statusOfRun(wine, copy, QStringList{"/S"} + options + folder);
}

// The uninstall keys of both layouts are gone.
bool unregistered(const WinePrefix &wine)
{
    return readKey(wine, QStringLiteral("HKLM") + kUninstallKey).isEmpty()
           && readKey(wine, QStringLiteral("HKCU") + kUninstallKey).isEmpty();
}

// Holds a file open without sharing it, as another program may, through tests/wine/hold-file.c:
// nobody can write or delete it until the holder ends with this object.
class FileHolder
{
public:
    FileHolder(const WinePrefix &wine, const QString &windowsPath)
    {
        wine.start(process, windowsProgram(QStringLiteral("hold-file.exe")), {windowsPath});
        while (process.canReadLine() || process.waitForReadyRead(kToolTimeoutMs)) {
            if (process.readLine().trimmed() == "held") {
                held = true;
                break;
            }
        }
    }
    ~FileHolder()
    {
        process.closeWriteChannel();
        process.waitForFinished(kToolTimeoutMs);
    }
    FileHolder(const FileHolder &) = delete;
    FileHolder &operator=(const FileHolder &) = delete;

    bool isHolding() const { return held; }

private:
    QProcess process;
    bool held = false;
};
} // namespace

// The setup program as a user gets it, run silently under Wine for the current user or for all users, puts the saver where
// the Screen Saver settings find it, makes it the current one, registers its uninstaller, and
// the installed saver runs and links to the installed guide; the uninstaller takes it all away
// again but the user's settings, unless asked.
class TestWindowsInstaller : public QObject
{
    Q_OBJECT

private slots:
    void installsRunsAndUninstalls_data();
    void installsRunsAndUninstalls();
    void givesBackTheSaverFoundFirst_data();
    void givesBackTheSaverFoundFirst();
    void endsARunningTellorin_data();
    void endsARunningTellorin();
    void failsOnAFileItCannotChange_data();
    void failsOnAFileItCannotChange();

private:
    QString openedGuide(WineSession &session, SaverProcess &saver);
};

// Opens the about dialog from the settings dialog and its link, with the desktop's opener of
// web pages replaced by a command that writes down what it was asked to open: a click into
// the dialog activates it with the focus on its first control, eight Tabs reach "About...",
// and the about dialog starts on its link line, where Tab reaches the link.
QString TestWindowsInstaller::openedGuide(WineSession &session, SaverProcess &saver)
{
    const WinePrefix &wine = *session.wine;
    QTemporaryDir record;
    const QString opened = record.filePath(QStringLiteral("opened.txt"));
    const QString reg = QStringLiteral("reg");
    const QString command = QStringLiteral("C:\\windows\\system32\\cmd.exe /c echo %1>")
                            + WinePrefix::windowsPath(opened);
    if (!runsToEnd(wine, reg, {"add", "HKCR\\.html", "/ve", "/d", "htmlfile", "/f"})
        || !runsToEnd(wine, reg, {"add", "HKCR\\htmlfile\\shell\\open\\command", "/ve", "/d", command, "/f"}))
        return QStringLiteral("cannot register the opener");

    if (!saver.start({QStringLiteral("/c")}))
        return saver.errorString();
    XDisplay &display = *session.display;
    const XDisplay::WindowInfo dialog = display.waitForSettledWindow(saver.pid(), kWindowTimeoutMs);
    if (!dialog.id)
        return QStringLiteral("no settings dialog");
    display.moveTo(dialog.geometry.center().x(), dialog.geometry.top() + dialog.geometry.height() / 3);
    display.click(1);
    QTest::qWait(kFocusMs);
    for (int i = 0; i < 8; ++i)
        display.pressKey(XK_Tab);
    display.pressKey(XK_space);
    if (!display.waitForWindows(saver.pid(), 2, kWindowTimeoutMs))
        return QStringLiteral("no about dialog");
    QTest::qWait(kFocusMs);
    display.pressKey(XK_Tab);
    display.pressKey(XK_Return);
    QDeadlineTimer deadline(kOpenTimeoutMs);
    while (QString::fromUtf8(fileBytes(opened)).isEmpty() && !deadline.hasExpired())
        QTest::qWait(kFocusMs);
    return QString::fromUtf8(fileBytes(opened)).trimmed();
}

void TestWindowsInstaller::installsRunsAndUninstalls_data()
{
    QTest::addColumn<bool>("allUsers");
    QTest::addColumn<QStringList>("uninstallOptions");

    QTest::newRow("for the current user") << false << QStringList();
    QTest::newRow("for all users") << true << QStringList();
    QTest::newRow("for all users, the settings removed on request") << true << QStringList{"/RemoveSettings"};
}

void TestWindowsInstaller::installsRunsAndUninstalls()
{
    QFETCH(bool, allUsers);
    QFETCH(QStringList, uninstallOptions);

    WineSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const WinePrefix &wine = *session.wine;
    XDisplay &display = *session.display;
    const Layout layout = layoutFor(wine, allUsers);
    const RegistryValues saverBefore = saverValues(wine);

    QCOMPARE(statusOfSetup(wine, allUsers), 0);

    QVERIFY(fileBytes(layout.saver) == fileBytes(windowsProgram(QStringLiteral("Tellorin.scr"))));
    const QMap<QString, QString> documents{{"LICENSE.txt", "LICENSE"},
                                           {"CREDITS.txt", "resources/CREDITS.md"},
                                           {"user-guide.html", "doc/user-guide.html"}};
    for (auto document = documents.cbegin(); document != documents.cend(); ++document) {
        QVERIFY2(fileBytes(layout.folder + '/' + document.key())
                     == fileBytes(QStringLiteral(TELLORIN_SOURCE_DIR "/") + document.value()),
                 qPrintable(document.key()));
    }
    const QString uninstaller = layout.folder + QStringLiteral("/Uninstall.exe");
    QVERIFY(QFileInfo(uninstaller).isFile());

    const RegistryValues entry = readKey(wine, layout.root + kUninstallKey);
    QCOMPARE(entry.value("DisplayName"), QStringLiteral("Tellorin"));
    QCOMPARE(entry.value("DisplayVersion"), QStringLiteral(TELLORIN_VERSION));
    QCOMPARE(entry.value("Publisher"), QStringLiteral(TELLORIN_AUTHOR));
    QCOMPARE(entry.value("DisplayIcon").toLower(), layout.windowsPath(wine, layout.saver).toLower() + ",0");
    QCOMPARE(entry.value("UninstallString").toLower(),
             '"' + layout.windowsPath(wine, uninstaller).toLower() + '"');
    QCOMPARE(entry.value("QuietUninstallString").toLower(),
             '"' + layout.windowsPath(wine, uninstaller).toLower() + "\" /s");
    // The other root has no entry.
    QVERIFY(readKey(wine, (allUsers ? "HKCU" : "HKLM") + kUninstallKey).isEmpty());
    const RegistryValues saver = saverValues(wine);
    QCOMPARE(saver.value("SCRNSAVE.EXE").toLower(), layout.windowsPath(wine, layout.saver).toLower());
    QCOMPARE(saver.value("ScreenSaveActive"), QStringLiteral("1"));

    // The installed saver, as Windows starts it.
    QByteArray stored;
    {
        SaverProcess program(session.server.display(), layout.saver);
        program.runInPlace();
        wine.prepare(program);
        QVERIFY(SceneCheck::featureTheEarth(program.settingsPath()));
        stored = fileBytes(program.settingsPath());
        QVERIFY2(program.start({"/s"}), qPrintable(program.errorString()));
        QVERIFY2(display.waitForWindows(program.pid(), 1, kWindowTimeoutMs), program.standardError().constData());
        const QRect screen = session.server.screens().constFirst();
        const SceneCheck scene = SceneCheck::awaited(display, screen, kSceneTimeoutMs);
        QVERIFY2(scene.looksRight(), qPrintable(scene.describe()));
        QVERIFY(display.pressKey(XK_Shift_L));
        QVERIFY(program.waitForExit(kExitTimeoutMs));
        QCOMPARE(program.exitCode(), 0);

        const QString guide = openedGuide(session, program);
        QCOMPARE(guide.toLower(), layout.windowsPath(wine, layout.folder + QStringLiteral("/user-guide.html")).toLower());
    }
    // Left by the saver as the test wrote it: a saver changes no setting.
    const QString settings = QFileInfo(layout.saver).absolutePath() + QStringLiteral("/Tellorin.ini");
    QCOMPARE(fileBytes(settings), stored);

    // The uninstaller runs from a copy of itself in the temporary folder, so that it can delete
    // itself; the command that starts it returns at once.
    wine.run(uninstaller, QStringList{"/S"} + uninstallOptions);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(uninstaller), kUninstallTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(readKey(wine, layout.root + kUninstallKey).isEmpty(), kUninstallTimeoutMs);
    QVERIFY(!QFileInfo::exists(layout.saver));
    QCOMPARE(saverValues(wine), saverBefore);

    const bool keepsSettings = uninstallOptions.isEmpty();
    QCOMPARE(QFileInfo::exists(settings), keepsSettings);
    const QStringList left = QDir(layout.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(left, keepsSettings && !allUsers ? QStringList{"Tellorin.ini"} : QStringList());
    QCOMPARE(QFileInfo::exists(layout.folder), keepsSettings && !allUsers);
}

// Installed again and again, for one layout or for both, Tellorin is never the saver it
// replaced: the saver state found before the first install (the saver chosen and whether one
// runs at all, each there or not) is what the last uninstall leaves, whichever goes first.
void TestWindowsInstaller::givesBackTheSaverFoundFirst_data()
{
    QTest::addColumn<RegistryValues>("before");
    QTest::addColumn<QList<bool>>("installs");   // for all users or not, in turn
    QTest::addColumn<QList<bool>>("uninstalls"); // likewise

    const QString other = QStringLiteral("C:\\windows\\system32\\other.scr");
    QTest::newRow("ScreenSaveActive 0, for all users twice")
        << RegistryValues{{"ScreenSaveActive", "0"}} << QList<bool>{true, true} << QList<bool>{true};
    QTest::newRow("ScreenSaveActive missing, for the current user twice")
        << RegistryValues() << QList<bool>{false, false} << QList<bool>{false};
    QTest::newRow("ScreenSaveActive 1, for the current user, then for all users; the first uninstalled first")
        << RegistryValues{{"ScreenSaveActive", "1"}} << QList<bool>{false, true} << QList<bool>{false, true};
    QTest::newRow("ScreenSaveActive 0 and another saver, for the current user, then for all users; the first uninstalled first")
        << RegistryValues{{"ScreenSaveActive", "0"}, {"SCRNSAVE.EXE", other}} << QList<bool>{false, true}
        << QList<bool>{false, true};
    QTest::newRow("ScreenSaveActive 1 and another saver, for all users, then for the current user twice; the first uninstalled first")
        << RegistryValues{{"ScreenSaveActive", "1"}, {"SCRNSAVE.EXE", other}} << QList<bool>{true, false, false}
        << QList<bool>{true, false};
    QTest::newRow("ScreenSaveActive 0, for all users twice, then for the current user; the last uninstalled first")
        << RegistryValues{{"ScreenSaveActive", "0"}} << QList<bool>{true, true, false} << QList<bool>{false, true};
}

void TestWindowsInstaller::givesBackTheSaverFoundFirst()
{
    QFETCH(RegistryValues, before);
    QFETCH(QList<bool>, installs);
    QFETCH(QList<bool>, uninstalls);

    WineSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const WinePrefix &wine = *session.wine;
    for (auto value = before.cbegin(); value != before.cend(); ++value)
        QVERIFY(runsToEnd(wine, QStringLiteral("reg"), {"add", kDesktopKey, "/v", value.key(), "/d", value.value(), "/f"}));
    QCOMPARE(saverValues(wine), before);

    for (bool allUsers : installs) {
        QCOMPARE(statusOfSetup(wine, allUsers), 0);
        const Layout layout = layoutFor(wine, allUsers);
        QCOMPARE(saverValues(wine),
                 (RegistryValues{{"SCRNSAVE.EXE", layout.windowsPath(wine, layout.saver)}, {"ScreenSaveActive", "1"}}));
    }
    for (bool allUsers : uninstalls)
        QCOMPARE(statusOfUninstall(wine, layoutFor(wine, allUsers)), 0);

    QVERIFY(unregistered(wine));
    QCOMPARE(saverValues(wine), before);
}

// The installed program runs, as the saver or as its settings dialog, while the setup runs
// again or the uninstaller runs, silently: either ends it with a close request, which it obeys
// as ever (status 0, its settings file there), and then does all its work and says so.
void TestWindowsInstaller::endsARunningTellorin_data()
{
    QTest::addColumn<bool>("allUsers");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("uninstall");

    QTest::newRow("installed again for all users, the saver running") << true << "/s" << false;
    QTest::newRow("installed again for the current user, the settings dialog open") << false << "/c" << false;
    QTest::newRow("uninstalled for all users, the saver running") << true << "/s" << true;
    QTest::newRow("uninstalled for the current user, the settings dialog open") << false << "/c" << true;
}

void TestWindowsInstaller::endsARunningTellorin()
{
    QFETCH(bool, allUsers);
    QFETCH(QString, mode);
    QFETCH(bool, uninstall);

    WineSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const WinePrefix &wine = *session.wine;
    const Layout layout = layoutFor(wine, allUsers);
    QCOMPARE(statusOfSetup(wine, allUsers), 0);
    const QByteArray setupProgram = fileBytes(windowsProgram(QStringLiteral("Tellorin.scr")));
    QVERIFY(makeOlder(layout.saver));
    QVERIFY(fileBytes(layout.saver) != setupProgram);

    SaverProcess program(session.server.display(), layout.saver);
    program.runInPlace();
    wine.prepare(program);
    QVERIFY(!QFileInfo::exists(program.settingsPath()));
    QVERIFY2(program.start({mode}), qPrintable(program.errorString()));
    QVERIFY2(session.display->waitForSettledWindow(program.pid(), kWindowTimeoutMs).id,
             program.standardError().constData());

    if (uninstall) {
        QCOMPARE(statusOfUninstall(wine, layout), 0);
    } else {
        QCOMPARE(statusOfSetup(wine, allUsers), 0);
    }
    QVERIFY(program.waitForExit(kExitTimeoutMs));
    QCOMPARE(program.uncleanEnd(), QString());

    if (uninstall) {
        QVERIFY(!QFileInfo::exists(layout.saver));
        QVERIFY(unregistered(wine));
        // The settings are the user's, kept unless asked; all the uninstall leaves.
        const QStringList left = QDir(layout.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(left, allUsers ? QStringList() : QStringList{"Tellorin.ini"});
    } else {
        QVERIFY(fileBytes(layout.saver) == setupProgram);
    }
}

// A file held by a program that is not Tellorin, which the setup may not end: the setup, run
// silently for all users, cannot replace the installed program and fails with a status that
// says so, leaving the file as it was; the uninstaller cannot remove it and fails likewise,
// leaving Tellorin registered, to be removed again.
void TestWindowsInstaller::failsOnAFileItCannotChange_data()
{
    QTest::addColumn<bool>("uninstall");

    QTest::newRow("installed again") << false;
    QTest::newRow("uninstalled") << true;
}

void TestWindowsInstaller::failsOnAFileItCannotChange()
{
    QFETCH(bool, uninstall);

    WineSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const WinePrefix &wine = *session.wine;
    const Layout layout = layoutFor(wine, true);
    QCOMPARE(statusOfSetup(wine, true), 0);
    QVERIFY(makeOlder(layout.saver));
    const QByteArray installed = fileBytes(layout.saver);

    FileHolder holder(wine, layout.windowsPath(wine, layout.saver));
    QVERIFY(holder.isHolding());
    const int status = uninstall ? statusOfUninstall(wine, layout) : statusOfSetup(wine, true);
    QCOMPARE(status, 2); // NSIS's status of a run that its script stopped
    QVERIFY(fileBytes(layout.saver) == installed);
    QCOMPARE(readKey(wine, layout.root + kUninstallKey).value("DisplayName"), QStringLiteral("Tellorin"));
}

QTEST_GUILESS_MAIN(TestWindowsInstaller)
#include "tst_windowsinstaller.moc"
