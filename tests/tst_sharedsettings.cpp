#include "harness/DialogPreview.h"
#include "harness/FileContents.h"
#include "harness/SaverProcess.h"
#include "harness/SettingsFlags.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>
#include <csignal>

namespace {
const int kExitTimeoutMs = 60000;
const QRect kHost(0, 0, 240, 180); // clear of the dialog, which opens in the middle of the screen

// A copy of the program that runs beside the settings dialog, as a control panel runs its
// preview beside the saver's settings.
enum Runner { Preview, WindowId, Saver, OtherDialog };
// How the test ends it.
enum End { HostGone, Terminate, HangUp, Input };

// What a dialog's keys do, the keyboard focus starting on "Show info": Space toggles the check
// box with the focus, Tab moves on (to "Show planet", "Show time", "Show title"), Return is OK.
const QList<quint32> kToggleInfo{XK_space, XK_Return};
const QList<quint32> kInfoAndTimeOff{XK_space, XK_Tab, XK_Tab, XK_space, XK_Return};
// Between two keys. Qt takes a key's release and its next press at the same server time for the
// keyboard's own repeat, which a check box ignores, and XTest's keys come at the server's time.
const int kKeyGapMs = 50;

} // namespace

Q_DECLARE_METATYPE(SettingsStore::Values)

// Copies of the real program that share one settings file, run and ended in every order a control
// panel runs them: what the user confirmed in a settings dialog is what the file holds at the end,
// and a run that changed nothing leaves the file as it was.
class TestSharedSettings : public QObject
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

private:
    bool startCopy(SaverProcess &copy, const QStringList &arguments);
    bool startRunner(SaverProcess &runner, Runner kind);
    bool waitForDialog(SaverProcess &dialog, quintptr &window);
    bool confirm(SaverProcess &dialog, quintptr window, const QList<quint32> &keys);
    void end(SaverProcess &runner, End how);

    QScopedPointer<XSession> session;
    QScopedPointer<QTemporaryDir> perUser;
    QScopedPointer<SaverProcess> owner; // the copy whose folder every other runs from
    quintptr host = 0;
    quintptr runnerWindow = 0;
};

// Two screens, so that the saver's row covers more than one, each with a window of its own.
void TestSharedSettings::init()
{
    session.reset(new XSession);
    QVERIFY2(session->start(2), qPrintable(session->errorString()));
    perUser.reset(new QTemporaryDir);
    QVERIFY(perUser->isValid());
    owner.reset(new SaverProcess(session->server.display()));
    host = 0;
    runnerWindow = 0;
}

void TestSharedSettings::cleanup()
{
    owner.reset();
    session.reset();
}

// Every copy runs from the owner's folder, as the copies a control panel starts run from the one
// installed program, with a per-user folder of the test's own.
bool TestSharedSettings::startCopy(SaverProcess &copy, const QStringList &arguments)
{
    copy.setEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), perUser->path());
    if (&copy != owner.data())
        copy.runInPlace();
    return copy.start(arguments);
}

bool TestSharedSettings::startRunner(SaverProcess &runner, Runner kind)
{
    XDisplay &display = *session->display;
    if (kind == Preview || kind == WindowId) {
        host = session->makeHost(kHost);
        const QStringList arguments = kind == Preview
            ? QStringList{"/p", QString::number(host)}
            : QStringList{"--root", "--window-id", QStringLiteral("0x%1").arg(host, 0, 16)};
        return startCopy(runner, arguments)
            && QTest::qWaitFor([&] {
                   const QList<XDisplay::WindowInfo> children = display.childrenOf(host);
                   return !children.isEmpty() && children.constFirst().viewable;
               }, kWindowTimeoutMs);
    }
    if (kind == Saver) {
        if (!startCopy(runner, {"/s"}) || !display.waitForWindows(runner.pid(), 2, kWindowTimeoutMs))
            return false;
        runnerWindow = display.viewableWindowsOf(runner.pid()).constFirst().id;
        return true;
    }
    return startCopy(runner, {}) && waitForDialog(runner, runnerWindow);
}

bool TestSharedSettings::waitForDialog(SaverProcess &dialog, quintptr &window)
{
    window = DialogPreview::waitFor(*session->display, dialog.pid(), kWindowTimeoutMs).dialog.id;
    return window != 0;
}

bool TestSharedSettings::confirm(SaverProcess &dialog, quintptr window, const QList<quint32> &keys)
{
    session->display->focusWindow(window);
    for (quint32 key : keys) {
        session->display->pressKey(key);
        QTest::qWait(kKeyGapMs);
    }
    return dialog.waitForExit(kExitTimeoutMs);
}

void TestSharedSettings::end(SaverProcess &runner, End how)
{
    switch (how) {
    case HostGone:
        session->display->destroyWindow(host);
        break;
    case Terminate:
    case HangUp:
        kill(pid_t(runner.pid()), how == Terminate ? SIGTERM : SIGHUP);
        break;
    case Input:
        session->display->focusWindow(runnerWindow);
        session->display->pressKey(XK_Escape);
        break;
    }
}

void TestSharedSettings::confirmedChangeSurvives_data()
{
    QTest::addColumn<int>("runner");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("endsLast"); // the runner ends after the dialog saved
    QTest::addColumn<SettingsStore::Values>("stored");
    QTest::addColumn<QList<quint32>>("keys");
    QTest::addColumn<SettingsStore::Values>("saved");

    const SettingsStore::Values infoOff = withFlags({Flag::Planet, Flag::PlanetOrbit, Flag::PlanetRandom,
                                                     Flag::Time, Flag::Title}, 10000);
    const SettingsStore::Values allOn = withFlags(everyFlag(), 10000);
    const SettingsStore::Values infoAndTimeOff = withFlags({Flag::Planet, Flag::PlanetOrbit,
                                                            Flag::PlanetRandom, Flag::Title}, 10000);

    QTest::newRow("/p, host destroyed after the save")
        << int(Preview) << int(HostGone) << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, SIGTERM after the save")
        << int(Preview) << int(Terminate) << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, SIGHUP after the save")
        << int(Preview) << int(HangUp) << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, host destroyed before the save")
        << int(Preview) << int(HostGone) << false << infoOff << kToggleInfo << allOn;
    QTest::newRow("/p, info and time off, host destroyed after the save")
        << int(Preview) << int(HostGone) << true << allOn << kInfoAndTimeOff << infoAndTimeOff;
    QTest::newRow("--window-id, SIGTERM after the save")
        << int(WindowId) << int(Terminate) << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("--window-id, SIGHUP after the save")
        << int(WindowId) << int(HangUp) << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("--window-id, host destroyed after the save")
        << int(WindowId) << int(HostGone) << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("/s on two screens, a key after the save")
        << int(Saver) << int(Input) << true << infoOff << kToggleInfo << allOn;
    QTest::newRow("/s on two screens, SIGTERM after the save")
        << int(Saver) << int(Terminate) << true << allOn << kInfoAndTimeOff << infoAndTimeOff;
    QTest::newRow("another dialog, Escape after the save")
        << int(OtherDialog) << int(Input) << true << infoOff << kToggleInfo << allOn;
}

// The dialog opens first, then the other copy; the dialog saves, and the other ends before or
// after it.
void TestSharedSettings::confirmedChangeSurvives()
{
    QFETCH(int, runner);
    QFETCH(int, end);
    QFETCH(bool, endsLast);
    QFETCH(SettingsStore::Values, stored);
    QFETCH(QList<quint32>, keys);
    QFETCH(SettingsStore::Values, saved);

    QVERIFY(SettingsStore::write(owner->settingsPath(), stored));
    quintptr dialogWindow = 0;
    QVERIFY2(startCopy(*owner, {}) && waitForDialog(*owner, dialogWindow), owner->standardError().constData());
    SaverProcess other(session->server.display(), owner->programPath());
    QVERIFY2(startRunner(other, Runner(runner)), other.standardError().constData());

    if (!endsLast) {
        this->end(other, End(end));
        QVERIFY2(other.waitForExit(kExitTimeoutMs), other.standardError().constData());
    }
    QVERIFY2(confirm(*owner, dialogWindow, keys), owner->standardError().constData());
    QCOMPARE(describe(SettingsStore::read(owner->settingsPath())), describe(saved));
    if (endsLast) {
        this->end(other, End(end));
        QVERIFY2(other.waitForExit(kExitTimeoutMs), other.standardError().constData());
    }

    QCOMPARE(owner->uncleanEnd(), QString());
    QCOMPARE(other.uncleanEnd(), QString());
    QCOMPARE(describe(SettingsStore::read(owner->settingsPath())), describe(saved));
    QCOMPARE(folderEntries(owner->folder()), QStringList({QFileInfo(owner->programPath()).fileName(),
                                                          QStringLiteral("Tellorin.ini")}));
}

// Two dialogs, both confirming a change: the later OK wins, whole, and the file is never torn.
void TestSharedSettings::laterConfirmationWins()
{
    QVERIFY(SettingsStore::write(owner->settingsPath(), withFlags(everyFlag(), 10000)));
    quintptr first = 0;
    QVERIFY2(startCopy(*owner, {}) && waitForDialog(*owner, first), owner->standardError().constData());
    SaverProcess second(session->server.display(), owner->programPath());
    quintptr secondWindow = 0;
    QVERIFY2(startCopy(second, {}) && waitForDialog(second, secondWindow), second.standardError().constData());

    QVERIFY(confirm(second, secondWindow, kInfoAndTimeOff));
    QCOMPARE(describe(SettingsStore::read(owner->settingsPath())),
             describe(withFlags({Flag::Planet, Flag::PlanetOrbit, Flag::PlanetRandom, Flag::Title}, 10000)));
    QVERIFY(confirm(*owner, first, {XK_Tab, XK_space, XK_Return})); // "Show planet" off
    QCOMPARE(describe(SettingsStore::read(owner->settingsPath())),
             describe(withFlags({Flag::Info, Flag::PlanetOrbit, Flag::PlanetRandom, Flag::Time, Flag::Title}, 10000)));
    QCOMPARE(fileContents(owner->settingsPath()).count('\n'), 8); // [General] and the seven keys
    QCOMPARE(owner->uncleanEnd(), QString());
    QCOMPARE(second.uncleanEnd(), QString());
}

void TestSharedSettings::unchangedRunLeavesTheFile_data()
{
    QTest::addColumn<int>("runner");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<quint32>>("keys"); // a dialog's, before it ends

    QTest::newRow("/s ended by a key") << int(Saver) << int(Input) << QList<quint32>();
    QTest::newRow("/s ended by SIGHUP") << int(Saver) << int(HangUp) << QList<quint32>();
    QTest::newRow("/p ended by its host") << int(Preview) << int(HostGone) << QList<quint32>();
    QTest::newRow("--window-id ended by SIGTERM") << int(WindowId) << int(Terminate) << QList<quint32>();
    QTest::newRow("dialog, Escape") << int(OtherDialog) << int(Input) << QList<quint32>();
    QTest::newRow("dialog, OK") << int(OtherDialog) << int(Input) << QList<quint32>{XK_Return};
    QTest::newRow("dialog, a change taken back, OK")
        << int(OtherDialog) << int(Input) << QList<quint32>{XK_space, XK_space, XK_Return};
    QTest::newRow("dialog, a change, Escape")
        << int(OtherDialog) << int(Input) << QList<quint32>{XK_space, XK_Escape};
}

// A file as a user wrote it, in Windows' line ends and a day old: a run that wrote it again,
// even with the same values, would change both.
void TestSharedSettings::unchangedRunLeavesTheFile()
{
    QFETCH(int, runner);
    QFETCH(int, end);
    QFETCH(QList<quint32>, keys);

    const QByteArray stored = kHandWrittenSettings;
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    QVERIFY(writeFileModifiedAt(owner->settingsPath(), stored, dayAgo));

    QVERIFY2(startRunner(*owner, Runner(runner)), owner->standardError().constData());
    if (!keys.isEmpty())
        QVERIFY(confirm(*owner, runnerWindow, keys));
    else
        this->end(*owner, End(end));
    QVERIFY2(owner->waitForExit(kExitTimeoutMs), owner->standardError().constData());

    QCOMPARE(owner->uncleanEnd(), QString());
    QCOMPARE(fileContents(owner->settingsPath()), stored);
    QCOMPARE(QFileInfo(owner->settingsPath()).lastModified().toSecsSinceEpoch(), dayAgo.toSecsSinceEpoch());
    QCOMPARE(folderEntries(owner->folder()), QStringList({QFileInfo(owner->programPath()).fileName(),
                                                          QStringLiteral("Tellorin.ini")}));
    QCOMPARE(folderEntries(perUser->path()), QStringList());
}

QTEST_GUILESS_MAIN(TestSharedSettings)
#include "tst_sharedsettings.moc"
