#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/WineSession.h"

#include <QMap>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kWindowTimeoutMs = 90000; // Wine's start and llvmpipe's contexts on a loaded two-core machine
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

// Runs a Windows program to its end; true if it ended with status 0.
bool runsToEnd(const WinePrefix &wine, const QString &program, const QStringList &arguments)
{
    QProcess process;
    wine.start(process, program, arguments);
    return process.waitForFinished(kToolTimeoutMs) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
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

    // An administrator, as Wine's user is, gets the install for all users unless he asks.
    QVERIFY(runsToEnd(wine, windowsProgram(kPackage + QStringLiteral("-setup.exe")),
                      allUsers ? QStringList{"/S"} : QStringList{"/S", "/CurrentUser"}));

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

QTEST_GUILESS_MAIN(TestWindowsInstaller)
#include "tst_windowsinstaller.moc"
