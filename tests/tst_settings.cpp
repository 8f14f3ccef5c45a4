#include "harness/DialogPreview.h"
#include "harness/FileContents.h"
#include "harness/SaverProcess.h"
#include "harness/SettingsFlags.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>
#include <pwd.h>
#include <unistd.h>

namespace {
const int kExitTimeoutMs = 60000;
const int kKeyGapMs = 50; // a key's release and the next press at one server time read as a repeat

const QFileDevice::Permissions kReadOnlyToOthers = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// The seven keys a saved file must hold: the flags named on and the others off, then the
// interval in milliseconds.
QStringList savedAs(const QList<Flag> &on, int interval)
{
    QStringList lines;
    for (Flag flag : everyFlag())
        lines << keyOf(flag) + (on.contains(flag) ? "=true" : "=false");
    lines << QStringLiteral("TimerCHange=%1").arg(interval);
    return lines;
}

QStringList savedDefaults()
{
    return savedAs(everyFlag(), 10000);
}

// What the dialog saves once "Show info" is toggled in it: the lines it read, Info the other way.
QStringList withInfoToggled(QStringList lines)
{
    for (QString &line : lines) {
        if (line == QLatin1String("Info=true"))
            line = QStringLiteral("Info=false");
        else if (line == QLatin1String("Info=false"))
            line = QStringLiteral("Info=true");
    }
    return lines;
}

// A file with every flag set and the given interval line ("" for none).
QByteArray allFlagsAnd(const QByteArray &intervalLine)
{
    return "[General]\nInfo=true\nPlanet=true\nPlanetOrbit=true\nPlanetRandom=true\nTime=true\n"
           "Title=true\n" + intervalLine;
}

QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

// The key lines of a saved file, sorted; "[General]" must lead them.
QStringList savedKeys(const QString &path)
{
    QStringList lines = QString::fromUtf8(fileContents(path)).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeFirst() != QLatin1String("[General]"))
        return {QStringLiteral("no [General] section in %1").arg(path)};
    return sorted(lines);
}

// What an ordinary user owns: the test runs as root, the program as nobody.
bool giveToNobody(const QString &path)
{
    const passwd *nobody = getpwnam("nobody");
    return nobody && chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

QStringList linesNaming(const QByteArray &output, const QString &path)
{
    QStringList naming;
    for (const QString &line : QString::fromLocal8Bit(output).split('\n')) {
        if (line.contains(path))
            naming << line;
    }
    return naming;
}
} // namespace

// The settings file as the real program reads and writes it: each run opens the settings dialog,
// toggles "Show info" and confirms, so the file it leaves is what it read, made usable, with the
// one change.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keptBesideTheProgram_data();
    void keptBesideTheProgram();
    void keptPerUserBesideAReadOnlyProgram_data();
    void keptPerUserBesideAReadOnlyProgram();
    void besideTheProgramNoSettingsFile_data();
    void besideTheProgramNoSettingsFile();

private:
    bool runDialogTogglingInfo(SaverProcess &saver);

    XSession session;
};

void TestSettings::initTestCase()
{
    QVERIFY2(session.start(), qPrintable(session.errorString()));
}

// Opens the settings dialog, and once it has settled gives it the keyboard: Space on "Show info",
// which has the focus, then Return for OK, until the program ends.
bool TestSettings::runDialogTogglingInfo(SaverProcess &saver)
{
    if (!saver.start({}))
        return false;
    const quintptr dialog = DialogPreview::waitFor(*session.display, saver.pid(), kWindowTimeoutMs).dialog.id;
    if (!dialog)
        return false;
    session.display->focusWindow(dialog);
    session.display->pressKey(XK_space);
    QTest::qWait(kKeyGapMs);
    session.display->pressKey(XK_Return);
    return saver.waitForExit(kExitTimeoutMs);
}

void TestSettings::keptBesideTheProgram_data()
{
    QTest::addColumn<QByteArray>("stored"); // Tellorin.ini beside the program; null: no file
    QTest::addColumn<QStringList>("saved");

    QTest::newRow("no file: defaults") << QByteArray() << savedDefaults();
    QTest::newRow("every key as stored")
        << QByteArray("[General]\nInfo=false\nPlanet=true\nPlanetOrbit=false\nPlanetRandom=true\n"
                      "Time=false\nTitle=true\nTimerCHange=7000\n")
        << savedAs({Flag::Planet, Flag::PlanetRandom, Flag::Title}, 7000);
    QTest::newRow("missing flags are off")
        << QByteArray("[General]\nInfo=true\nTime=true\nTimerCHange=5000\n")
        << savedAs({Flag::Info, Flag::Time}, 5000);
    QTest::newRow("only the interval: flags off")
        << QByteArray("[General]\nTimerCHange=4000\n") << savedAs({}, 4000);
    QTest::newRow("malformed booleans: off only for empty, 0 and false in any case")
        << QByteArray("[General]\nInfo=yes\nPlanet=0\nPlanetOrbit=FALSE\nPlanetRandom=2\nTime=\n"
                      "Title=off\nTimerCHange=4000\n")
        << savedAs({Flag::Info, Flag::PlanetRandom, Flag::Title}, 4000);
    QTest::newRow("interval missing") << allFlagsAnd("") << savedDefaults();
    QTest::newRow("interval abc") << allFlagsAnd("TimerCHange=abc\n") << savedDefaults();
    QTest::newRow("interval empty") << allFlagsAnd("TimerCHange=\n") << savedDefaults();
    QTest::newRow("interval 0 raised to 1000")
        << allFlagsAnd("TimerCHange=0\n") << savedAs(everyFlag(), 1000);
    QTest::newRow("interval -5 raised to 1000")
        << allFlagsAnd("TimerCHange=-5\n") << savedAs(everyFlag(), 1000);
    QTest::newRow("interval 500 raised to 1000")
        << allFlagsAnd("TimerCHange=500\n") << savedAs(everyFlag(), 1000);
    QTest::newRow("interval 1000 kept")
        << allFlagsAnd("TimerCHange=1000\n") << savedAs(everyFlag(), 1000);
    QTest::newRow("interval 10999 kept although the slider shows 10")
        << allFlagsAnd("TimerCHange=10999\n")
        << savedAs(everyFlag(), 10999);
    QTest::newRow("interval 26000 kept although the slider stops at 25")
        << allFlagsAnd("TimerCHange=26000\n")
        << savedAs(everyFlag(), 26000);
}

void TestSettings::keptBesideTheProgram()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, saved);

    QTemporaryDir perUser;
    QVERIFY(perUser.isValid());
    SaverProcess saver(session.server.display());
    saver.setEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), perUser.path());
    if (!stored.isNull())
        QVERIFY(writeFileContents(saver.settingsPath(), stored));

    QVERIFY2(runDialogTogglingInfo(saver), saver.standardError().constData());
    QCOMPARE(saver.uncleanEnd(), QString());

    QCOMPARE(savedKeys(saver.settingsPath()), sorted(withInfoToggled(saved)));
    // A program folder that can be written keeps the only copy.
    QCOMPARE(QDir(perUser.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestSettings::keptPerUserBesideAReadOnlyProgram_data()
{
    QTest::addColumn<QByteArray>("shipped"); // read-only Tellorin.ini beside the program; null: none
    QTest::addColumn<QByteArray>("own");     // the user's Tellorin.ini; null: none yet
    QTest::addColumn<bool>("userFolderWritable");
    QTest::addColumn<QStringList>("saved");  // the user's file afterwards; empty: none
    QTest::addColumn<int>("complaints");     // lines on standard error that name the user's file

    const QByteArray shipped("[General]\nInfo=false\nPlanet=true\nPlanetOrbit=true\n"
                             "PlanetRandom=false\nTime=true\nTitle=false\nTimerCHange=7000\n");
    const QStringList savedShipped = savedAs({Flag::Planet, Flag::PlanetOrbit, Flag::Time}, 7000);
    const QByteArray own("[General]\nInfo=true\nPlanet=false\nPlanetOrbit=false\n"
                         "PlanetRandom=true\nTime=false\nTitle=true\nTimerCHange=3000\n");

    QTest::newRow("shipped file read as defaults, saved as the user's")
        << shipped << QByteArray() << true << savedShipped << 0;
    QTest::newRow("nothing shipped: built-in defaults")
        << QByteArray() << QByteArray() << true << savedDefaults() << 0;
    QTest::newRow("the user's own file before the shipped one")
        << shipped << own << true << savedAs({Flag::Info, Flag::PlanetRandom, Flag::Title}, 3000) << 0;
    // The save of the change is refused; with a file shipped the run had nothing to make.
    QTest::newRow("user folder read-only too: one line, nothing else")
        << shipped << QByteArray() << false << QStringList() << 1;
    QTest::newRow("nothing shipped, user folder read-only: a line for the defaults, one for the save")
        << QByteArray() << QByteArray() << false << QStringList() << 2;
}

// Runs the program as nobody from a folder that nobody may not write. The harness opens the
// program's folder to everyone when it drops the user, so the folder is made immutable instead,
// which no user, root included, can write and nobody can change back.
void TestSettings::keptPerUserBesideAReadOnlyProgram()
{
    QFETCH(QByteArray, shipped);
    QFETCH(QByteArray, own);
    QFETCH(bool, userFolderWritable);
    QFETCH(QStringList, saved);
    QFETCH(int, complaints);

    QTemporaryDir home;
    QTemporaryDir config;
    QVERIFY(home.isValid() && config.isValid());
    QVERIFY(giveToNobody(home.path()));
    const QString userFile = config.filePath(QStringLiteral("Tellorin/Tellorin.ini"));
    if (!own.isNull()) {
        QVERIFY(QDir(config.path()).mkdir(QStringLiteral("Tellorin")));
        QVERIFY(writeFileContents(userFile, own));
        QVERIFY(giveToNobody(QFileInfo(userFile).path()) && giveToNobody(userFile));
    }
    if (userFolderWritable)
        QVERIFY(giveToNobody(config.path()));
    else
        QVERIFY(QFile::setPermissions(config.path(), kReadOnlyToOthers));

    SaverProcess saver(session.server.display());
    saver.setUnprivileged(true);
    saver.setEnvironmentValue(QStringLiteral("HOME"), home.path());
    saver.setEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QVERIFY(QFile::copy(QStringLiteral(TELLORIN_BINARY), saver.programPath()));
    QVERIFY(QFile::setPermissions(saver.programPath(), kReadOnlyToOthers));
    if (!shipped.isNull()) {
        QVERIFY(writeFileContents(saver.settingsPath(), shipped));
        QVERIFY(QFile::setPermissions(saver.settingsPath(), QFileDevice::ReadOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    QVERIFY(QFile::setPermissions(saver.folder(), kReadOnlyToOthers));
    if (!saver.setFolderImmutable(true))
        QSKIP("chattr +i is refused here, so the program's folder cannot be kept read-only");
    const auto unlock = qScopeGuard([&saver] { saver.setFolderImmutable(false); });

    QVERIFY2(runDialogTogglingInfo(saver), saver.standardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);

    if (saved.isEmpty())
        QVERIFY(!QFileInfo::exists(userFile));
    else
        QCOMPARE(savedKeys(userFile), sorted(withInfoToggled(saved)));
    QCOMPARE(linesNaming(saver.standardError(), userFile).size(), complaints);
    QCOMPARE(fileContents(saver.settingsPath()), shipped);
    QStringList programFolder{QStringLiteral("Tellorin")};
    if (!shipped.isNull())
        programFolder << QStringLiteral("Tellorin.ini");
    QCOMPARE(QDir(saver.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), programFolder);
}

namespace {
// What stands beside the program where its settings file would be.
enum Stand { Folder, LinkToNothing, LinkToOtherFile, LinkToSettings };
} // namespace

void TestSettings::besideTheProgramNoSettingsFile_data()
{
    QTest::addColumn<int>("stand");
    QTest::addColumn<bool>("followed"); // the settings are read and written through it

    QTest::newRow("a folder") << int(Folder) << false;
    QTest::newRow("a link to nothing") << int(LinkToNothing) << false;
    QTest::newRow("a link to a file of another program") << int(LinkToOtherFile) << false;
    QTest::newRow("a link to a settings file elsewhere") << int(LinkToSettings) << true;
}

// Whatever is not a settings file is left as it is, named in one line, and the settings are the
// user's own; a link to a settings file is the settings file.
void TestSettings::besideTheProgramNoSettingsFile()
{
    QFETCH(int, stand);
    QFETCH(bool, followed);

    QTemporaryDir perUser;
    QTemporaryDir elsewhere;
    QVERIFY(perUser.isValid() && elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    const QByteArray other("root:x:0:0:root:/root:/bin/bash\n");
    const QByteArray settings("[General]\nInfo=true\nPlanet=false\nPlanetOrbit=true\nPlanetRandom=true\n"
                              "Time=true\nTitle=true\nTimerCHange=6000\n");
    SaverProcess saver(session.server.display());
    saver.setEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), perUser.path());
    if (stand == Folder)
        QVERIFY(QDir().mkpath(saver.settingsPath()));
    if (stand == LinkToOtherFile)
        QVERIFY(writeFileContents(target, other));
    if (stand == LinkToSettings)
        QVERIFY(writeFileContents(target, settings));
    if (stand != Folder)
        QVERIFY(QFile::link(target, saver.settingsPath()));

    QVERIFY2(runDialogTogglingInfo(saver), saver.standardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);

    const QString userFile = perUser.filePath(QStringLiteral("Tellorin/Tellorin.ini"));
    if (followed) {
        QVERIFY(QFileInfo(saver.settingsPath()).isSymLink());
        QCOMPARE(savedKeys(target), sorted(withInfoToggled(savedAs({Flag::Info, Flag::PlanetOrbit,
            Flag::PlanetRandom, Flag::Time, Flag::Title}, 6000))));
        QVERIFY(!QFileInfo::exists(userFile));
        QCOMPARE(saver.programErrorLines(), QStringList());
        return;
    }
    QCOMPARE(savedKeys(userFile), sorted(withInfoToggled(savedDefaults())));
    QCOMPARE(linesNaming(saver.standardError(), saver.settingsPath()).size(), 1);
    QCOMPARE(saver.programErrorLines().size(), 1);
    if (stand == Folder)
        QVERIFY(QFileInfo(saver.settingsPath()).isDir());
    else
        QVERIFY(QFileInfo(saver.settingsPath()).isSymLink());
    if (stand == LinkToNothing)
        QVERIFY(!QFileInfo::exists(target));
    if (stand == LinkToOtherFile)
        QCOMPARE(fileContents(target), other);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
