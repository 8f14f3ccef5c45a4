#include "harness/FileContents.h"
#include "harness/PreviewHost.h"
#include "harness/SaverProcess.h"
#include "harness/SettingsFlags.h"
#include "harness/WindowTimeout.h"
#include "harness/WineSession.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kExitTimeoutMs = 30000;
// Wine activates a window a little after the X server gave it the keyboard.
const int kFocusMs = 1000;
// Between two keys. Qt takes a key's release and its next press at the same server time for the
// keyboard's own repeat, which a check box ignores, and XTest's keys come at the server's time.
const int kKeyGapMs = 50;
const QSize kPane(152, 112); // the display settings' own

// A copy of the program that runs while the settings dialog saves, as the display settings run
// their preview beside it.
enum Runner { Preview, Saver, OtherDialog };
// How the test ends it.
enum End { HostDestroyed, HostHidden, Input };

// What a dialog's keys do, the keyboard focus starting on "Show info": Space toggles the check
// box with the focus, Tab moves on (to "Show planet", "Show time", "Show title"), Return is OK.
const QList<quint32> kToggleInfo{XK_space, XK_Return};
const QList<quint32> kInfoAndTimeOff{XK_space, XK_Tab, XK_Tab, XK_space, XK_Return};

// How the program is started in the per-user rows.
enum Spelling { AsNamed, ShortName, UpperCase };

// A run whose program folder could not be written has no file beside itself for uncleanEnd() to
// find: its end, and its own lines on standard error.
QString endOfPerUserRun(SaverProcess &saver)
{
    if (saver.exitStatus() != QProcess::NormalExit || saver.exitCode() != 0)
        return QStringLiteral("status %1: %2").arg(saver.exitCode()).arg(QString::fromLocal8Bit(saver.standardError()));
    return saver.programErrorLines().join(QLatin1Char('|'));
}
} // namespace

Q_DECLARE_METATYPE(SettingsStore::Values)

// Tellorin.scr under Wine, copies of it sharing one settings file as Windows' display settings run
// them: the preview in the settings' pane and the "Preview" button's full-screen saver beside the
// dialog that the "Settings" button opens. What the user confirmed in a dialog is what the file
// holds at the end, and a run that changed nothing leaves the file as it was. A program that
// cannot write its folder keeps its settings in the user's %LOCALAPPDATA%\Tellorin, whatever its
// file is called and however its path is spelt.
class TestWindowsSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void confirmedChangeSurvives_data();
    void confirmedChangeSurvives();
    void laterConfirmationWins();
    void unchangedRunLeavesTheFile_data();
    void unchangedRunLeavesTheFile();
    void missingFileIsMadeWithTheDefaults_data();
    void missingFileIsMadeWithTheDefaults();
    void perUserFolderIsTheProgramsName_data();
    void perUserFolderIsTheProgramsName();

private:
    bool startCopy(SaverProcess &copy, const QStringList &arguments);
    bool startRunner(Runner kind);
    bool waitForDialog(SaverProcess &dialog, quintptr &window);
    bool confirm(SaverProcess &dialog, quintptr window, const QList<quint32> &keys);
    bool end(End how);
    bool waitForRunnerExit();
    QString runnerUncleanEnd();
    QString runnerOutput();
    QString shortName(const QString &windowsPath);

    QScopedPointer<WineSession> session;
    QScopedPointer<SaverProcess> owner; // the copy whose folder every other runs from
    QScopedPointer<SaverProcess> runner; // a saver or another dialog
    QScopedPointer<PreviewHost> host;    // or the host of a preview
    quintptr runnerWindow = 0;
};

// Two screens, so that the saver's rows cover more than one, each with a window of its own.
void TestWindowsSettings::init()
{
    session.reset(new WineSession);
    QVERIFY2(session->start(2), qPrintable(session->errorString()));
    owner.reset(new SaverProcess(session->server.display(), windowsProgram(QStringLiteral("Tellorin.scr"))));
    // The program is in its folder before anything runs from there, as an installed one is.
    QVERIFY(QFile::copy(windowsProgram(QStringLiteral("Tellorin.scr")), owner->programPath()));
    runnerWindow = 0;
}

void TestWindowsSettings::cleanup()
{
    host.reset();
    runner.reset();
    owner.reset();
    session.reset();
}

bool TestWindowsSettings::startCopy(SaverProcess &copy, const QStringList &arguments)
{
    session->wine->prepare(copy);
    if (&copy != owner.data())
        copy.runInPlace();
    return copy.start(arguments);
}

bool TestWindowsSettings::startRunner(Runner kind)
{
    if (kind == Preview) {
        host.reset(new PreviewHost(*session->wine, owner->programPath(), kPane));
        return host->isRunning()
            && QTest::qWaitFor([this] { return host->saverChild().handle != 0; }, kWindowTimeoutMs);
    }
    runner.reset(new SaverProcess(session->server.display(), owner->programPath()));
    if (kind == Saver) {
        if (!startCopy(*runner, {"/s"}) || !session->display->waitForWindows(runner->pid(), 2, kWindowTimeoutMs))
            return false;
        runnerWindow = session->display->viewableWindowsOf(runner->pid()).constFirst().id;
        return true;
    }
    return startCopy(*runner, {"/c"}) && waitForDialog(*runner, runnerWindow);
}

bool TestWindowsSettings::waitForDialog(SaverProcess &dialog, quintptr &window)
{
    window = session->display->waitForSettledWindow(dialog.pid(), kWindowTimeoutMs).id;
    return window != 0;
}

bool TestWindowsSettings::confirm(SaverProcess &dialog, quintptr window, const QList<quint32> &keys)
{
    session->display->focusWindow(window);
    QTest::qWait(kFocusMs);
    for (quint32 key : keys) {
        session->display->pressKey(key);
        QTest::qWait(kKeyGapMs);
    }
    return dialog.waitForExit(kExitTimeoutMs);
}

bool TestWindowsSettings::end(End how)
{
    switch (how) {
    case HostDestroyed:
        return host->send("destroy", QStringLiteral("destroyed"));
    case HostHidden:
        return host->send("hide", QStringLiteral("hidden"));
    case Input:
        session->display->focusWindow(runnerWindow);
        QTest::qWait(kFocusMs);
        return session->display->pressKey(XK_Escape);
    }
    return false;
}

bool TestWindowsSettings::waitForRunnerExit()
{
    if (host)
        return host->waitForSaverExit(kExitTimeoutMs) == 0;
    return runner->waitForExit(kExitTimeoutMs);
}

// The host reports only the preview's status; the preview's standard error is its own.
QString TestWindowsSettings::runnerUncleanEnd()
{
    return host ? QString() : runner->uncleanEnd();
}

// What the host or the other copy said, for a failure's message.
QString TestWindowsSettings::runnerOutput()
{
    return host ? host->output() : QString::fromLocal8Bit(runner->standardError());
}

// Wine makes up an 8.3 name for a long one, as Windows does on a volume that keeps them.
QString TestWindowsSettings::shortName(const QString &windowsPath)
{
    return QString::fromLocal8Bit(session->wine->run(windowsProgram(QStringLiteral("short-name.exe")), {windowsPath}))
        .trimmed();
}

void TestWindowsSettings::confirmedChangeSurvives_data()
{
    QTest::addColumn<int>("runner");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("endsLast"); // the runner ends after the dialog saved
    QTest::addColumn<bool>("owned");    // the dialog is opened with the preview's pane as its owner
    QTest::addColumn<SettingsStore::Values>("stored");
    QTest::addColumn<QList<quint32>>("keys");
    QTest::addColumn<SettingsStore::Values>("saved");

    const SettingsStore::Values infoOff = withFlags({Flag::Planet, Flag::PlanetOrbit, Flag::PlanetRandom,
                                                     Flag::Time, Flag::Title}, 10000);
    const SettingsStore::Values allOn = withFlags(everyFlag(), 10000);
    const SettingsStore::Values infoAndTimeOff = withFlags({Flag::Planet, Flag::PlanetOrbit,
                                                            Flag::PlanetRandom, Flag::Title}, 10000);

    QTest::newRow("/p, /c:<pane>, pane destroyed after the save")
        << int(Preview) << int(HostDestroyed) << true << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, /c:<pane>, pane hidden after the save")
        << int(Preview) << int(HostHidden) << true << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, /c, pane destroyed after the save")
        << int(Preview) << int(HostDestroyed) << true << false << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, /c, pane hidden after the save")
        << int(Preview) << int(HostHidden) << true << false << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, /c:<pane>, pane destroyed before the save")
        << int(Preview) << int(HostDestroyed) << false << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, /c, pane hidden before the save")
        << int(Preview) << int(HostHidden) << false << false << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, /c:<pane>, info and time off, pane destroyed after the save")
        << int(Preview) << int(HostDestroyed) << true << true << allOn << kInfoAndTimeOff << infoAndTimeOff;
    QTest::newRow("/s on two screens, a key after the save")
        << int(Saver) << int(Input) << true << false << infoOff << kToggleInfo << allOn;
    QTest::newRow("/s on two screens, info and time off, a key after the save")
        << int(Saver) << int(Input) << true << false << allOn << kInfoAndTimeOff << infoAndTimeOff;
    QTest::newRow("another dialog, Escape after the save")
        << int(OtherDialog) << int(Input) << true << false << infoOff << kToggleInfo << allOn;
}

// The other copy runs first, as the display settings' preview does, then the dialog opens; the
// dialog saves, and the other copy ends before or after it.
void TestWindowsSettings::confirmedChangeSurvives()
{
    QFETCH(int, runner);
    QFETCH(int, end);
    QFETCH(bool, endsLast);
    QFETCH(bool, owned);
    QFETCH(SettingsStore::Values, stored);
    QFETCH(QList<quint32>, keys);
    QFETCH(SettingsStore::Values, saved);

    QVERIFY(SettingsStore::write(owner->settingsPath(), stored));
    QVERIFY2(startRunner(Runner(runner)), qPrintable(runnerOutput()));
    const QString dialogSwitch = owned ? QStringLiteral("/c:%1").arg(host->paneHandle()) : QStringLiteral("/c");
    quintptr dialogWindow = 0;
    QVERIFY2(startCopy(*owner, {dialogSwitch}) && waitForDialog(*owner, dialogWindow),
             owner->standardError().constData());

    if (!endsLast) {
        QVERIFY(this->end(End(end)));
        QVERIFY(waitForRunnerExit());
    }
    QVERIFY2(confirm(*owner, dialogWindow, keys), owner->standardError().constData());
    QCOMPARE(describe(SettingsStore::read(owner->settingsPath())), describe(saved));
    if (endsLast) {
        QVERIFY(this->end(End(end)));
        QVERIFY(waitForRunnerExit());
    }

    QCOMPARE(owner->uncleanEnd(), QString());
    QCOMPARE(runnerUncleanEnd(), QString());
    QCOMPARE(describe(SettingsStore::read(owner->settingsPath())), describe(saved));
    QCOMPARE(folderEntries(owner->folder()), QStringList({QStringLiteral("Tellorin.ini"), QStringLiteral("Tellorin.scr")}));
}

// Two dialogs, both confirming a change: the later OK wins, whole.
void TestWindowsSettings::laterConfirmationWins()
{
    QVERIFY(SettingsStore::write(owner->settingsPath(), withFlags(everyFlag(), 10000)));
    quintptr first = 0;
    QVERIFY2(startCopy(*owner, {"/c"}) && waitForDialog(*owner, first), owner->standardError().constData());
    QVERIFY(startRunner(OtherDialog));

    QVERIFY(confirm(*runner, runnerWindow, kInfoAndTimeOff));
    QCOMPARE(describe(SettingsStore::read(owner->settingsPath())),
             describe(withFlags({Flag::Planet, Flag::PlanetOrbit, Flag::PlanetRandom, Flag::Title}, 10000)));
    QVERIFY(confirm(*owner, first, {XK_Tab, XK_space, XK_Return})); // "Show planet" off
    QCOMPARE(describe(SettingsStore::read(owner->settingsPath())),
             describe(withFlags({Flag::Info, Flag::PlanetOrbit, Flag::PlanetRandom, Flag::Time, Flag::Title}, 10000)));
    QCOMPARE(fileContents(owner->settingsPath()).count('\n'), 8); // [General] and the seven keys
    QCOMPARE(owner->uncleanEnd(), QString());
    QCOMPARE(runner->uncleanEnd(), QString());
}

void TestWindowsSettings::unchangedRunLeavesTheFile_data()
{
    QTest::addColumn<int>("runner");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<quint32>>("keys"); // a dialog's, before it ends

    QTest::newRow("/s on two screens, ended by a key") << int(Saver) << int(Input) << QList<quint32>();
    QTest::newRow("/p, pane destroyed") << int(Preview) << int(HostDestroyed) << QList<quint32>();
    QTest::newRow("/p, pane hidden") << int(Preview) << int(HostHidden) << QList<quint32>();
    QTest::newRow("dialog, Escape") << int(OtherDialog) << int(Input) << QList<quint32>{XK_Escape};
    QTest::newRow("dialog, OK") << int(OtherDialog) << int(Input) << QList<quint32>{XK_Return};
    QTest::newRow("dialog, a change taken back, OK")
        << int(OtherDialog) << int(Input) << QList<quint32>{XK_space, XK_space, XK_Return};
    QTest::newRow("dialog, a change, Escape")
        << int(OtherDialog) << int(Input) << QList<quint32>{XK_space, XK_Escape};
}

// A file as a user wrote it, in Windows' line ends and a day old: a run that wrote it again,
// even with the same values, would change both.
void TestWindowsSettings::unchangedRunLeavesTheFile()
{
    QFETCH(int, runner);
    QFETCH(int, end);
    QFETCH(QList<quint32>, keys);

    const QByteArray stored = kHandWrittenSettings;
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    QVERIFY(writeFileModifiedAt(owner->settingsPath(), stored, dayAgo));

    QVERIFY2(startRunner(Runner(runner)), qPrintable(runnerOutput()));
    if (!keys.isEmpty())
        QVERIFY(confirm(*this->runner, runnerWindow, keys));
    else
        QVERIFY(this->end(End(end)));
    QVERIFY(waitForRunnerExit());

    QCOMPARE(runnerUncleanEnd(), QString());
    QCOMPARE(fileContents(owner->settingsPath()), stored);
    QCOMPARE(QFileInfo(owner->settingsPath()).lastModified().toSecsSinceEpoch(), dayAgo.toSecsSinceEpoch());
    QCOMPARE(folderEntries(owner->folder()), QStringList({QStringLiteral("Tellorin.ini"), QStringLiteral("Tellorin.scr")}));
    QVERIFY(!QFileInfo::exists(session->wine->userFolder(QStringLiteral("AppData/Local/Tellorin"))));
}

void TestWindowsSettings::missingFileIsMadeWithTheDefaults_data()
{
    QTest::addColumn<int>("runner");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("readOnly"); // the program's folder, so that the file is the user's

    QTest::newRow("/s on two screens, ended by a key") << int(Saver) << int(Input) << false;
    QTest::newRow("/p, pane destroyed") << int(Preview) << int(HostDestroyed) << false;
    QTest::newRow("dialog, Escape") << int(OtherDialog) << int(Input) << false;
    QTest::newRow("/s, ended by a key, the folder read-only") << int(Saver) << int(Input) << true;
    QTest::newRow("/p, pane hidden, the folder read-only") << int(Preview) << int(HostHidden) << true;
}

// Where there is no settings file yet, any run leaves one with the defaults for the user to find,
// beside the program or, where its folder cannot be written, in the user's own.
void TestWindowsSettings::missingFileIsMadeWithTheDefaults()
{
    QFETCH(int, runner);
    QFETCH(int, end);
    QFETCH(bool, readOnly);

    const QString perUser = session->wine->userFolder(QStringLiteral("AppData/Local/Tellorin/Tellorin.ini"));
    if (readOnly && !owner->setFolderImmutable(true))
        QSKIP("chattr +i is refused here, so the program's folder cannot be kept read-only");
    const auto unlock = qScopeGuard([this, readOnly] {
        if (readOnly)
            owner->setFolderImmutable(false);
    });

    QVERIFY2(startRunner(Runner(runner)), qPrintable(runnerOutput()));
    QVERIFY(this->end(End(end)));
    QVERIFY(waitForRunnerExit());

    const QString made = readOnly ? perUser : owner->settingsPath();
    QCOMPARE(describe(SettingsStore::read(made)), describe(withFlags(everyFlag(), 10000)));
    QCOMPARE(fileContents(made).count('\n'), 8); // [General] and the seven keys
    QCOMPARE(folderEntries(owner->folder()), readOnly ? QStringList{QStringLiteral("Tellorin.scr")}
                                                      : QStringList({QStringLiteral("Tellorin.ini"), QStringLiteral("Tellorin.scr")}));
    QCOMPARE(QFileInfo::exists(perUser), readOnly);
}

void TestWindowsSettings::perUserFolderIsTheProgramsName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("spelling");

    QTest::newRow("Tellorin.scr") << "Tellorin.scr" << int(AsNamed);
    QTest::newRow("renamed") << "Tellorin Solar System.scr" << int(AsNamed);
    QTest::newRow("renamed, by its 8.3 short name") << "Tellorin Solar System.scr" << int(ShortName);
    QTest::newRow("renamed, by an upper-case path") << "Tellorin Solar System.scr" << int(UpperCase);
}

// A program in a folder that its user cannot write, started however Windows names it: it reads
// and saves the one per-user file, and nothing else appears in the user's application data. The
// file is there from an earlier run, with "Show info" off: a run that read another would save it
// off once more.
void TestWindowsSettings::perUserFolderIsTheProgramsName()
{
    QFETCH(QString, fileName);
    QFETCH(int, spelling);

    const QString localAppData = session->wine->userFolder(QStringLiteral("AppData/Local"));
    const QString perUser = localAppData + QStringLiteral("/Tellorin/Tellorin.ini");
    const SettingsStore::Values infoOff = withFlags({Flag::Planet, Flag::PlanetOrbit, Flag::PlanetRandom,
                                                     Flag::Time, Flag::Title}, 10000);
    QVERIFY(QDir().mkpath(QFileInfo(perUser).absolutePath()));
    QVERIFY(SettingsStore::write(perUser, infoOff));
    const QStringList appData = folderEntries(localAppData);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(fileName);
    QVERIFY(QFile::copy(windowsProgram(QStringLiteral("Tellorin.scr")), program));
    SaverProcess saver(session->server.display(), program);
    session->wine->prepare(saver);
    saver.runInPlace();
    if (spelling == ShortName) {
        const QString shortPath = shortName(WinePrefix::windowsPath(program));
        QVERIFY2(shortPath.contains('~') && !shortPath.contains(' '), qPrintable(shortPath));
        saver.runAs(shortPath);
    } else if (spelling == UpperCase) {
        saver.runAs(WinePrefix::windowsPath(program).toUpper());
    }
    if (!saver.setFolderImmutable(true))
        QSKIP("chattr +i is refused here, so the program's folder cannot be kept read-only");
    const auto unlock = qScopeGuard([&saver] { saver.setFolderImmutable(false); });

    QVERIFY2(saver.start({"/c"}), qPrintable(saver.errorString()));
    quintptr dialog = 0;
    QVERIFY2(waitForDialog(saver, dialog), saver.standardError().constData());
    QVERIFY(confirm(saver, dialog, kToggleInfo));

    QCOMPARE(endOfPerUserRun(saver), QString());
    QCOMPARE(folderEntries(localAppData).join(QStringLiteral(", ")), appData.join(QStringLiteral(", "))); // named in a failure
    QCOMPARE(describe(SettingsStore::read(perUser)), describe(withFlags(everyFlag(), 10000)));
    QCOMPARE(folderEntries(QFileInfo(perUser).absolutePath()), QStringList{QStringLiteral("Tellorin.ini")});
    QCOMPARE(folderEntries(folder.path()), QStringList{fileName});
}

QTEST_GUILESS_MAIN(TestWindowsSettings)
#include "tst_windowssettings.moc"
