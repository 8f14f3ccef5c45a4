#include "harness/SaverProcess.h"
#include "harness/SettingsFlags.h"
#include "harness/XSession.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>
#include <pwd.h>
#include <unistd.h>

namespace {
const int kWindowTimeoutMs = 60000; // two llvmpipe contexts starting on a loaded two-core machine
const int kExitTimeoutMs = 60000;
const int kEscapeEveryMs = 1000;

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

// A file with every flag set and the given interval line ("" for none).
QByteArray allFlagsAnd(const QByteArray &intervalLine)
{
    return "[General]\nInfo=true\nPlanet=true\nPlanetOrbit=true\nPlanetRandom=true\nTime=true\n"
           "Title=true\n" + intervalLine;
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

// The key lines of a saved file, sorted; "[General]" must lead them.
QStringList savedKeys(const QString &path)
{
    QStringList lines = QString::fromUtf8(readFile(path)).split('\n', Qt::SkipEmptyParts);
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
// changes nothing and closes it, so the file it leaves is what it read, made usable.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keptBesideTheProgram_data();
    void keptBesideTheProgram();
    void keptPerUserBesideAReadOnlyProgram_data();
    void keptPerUserBesideAReadOnlyProgram();

private:
    bool runDialogUntouched(SaverProcess &saver);

    XSession session;
};

void TestSettings::initTestCase()
{
    QVERIFY2(session.start(), qPrintable(session.errorString()));
}

// Opens the settings dialog and presses Escape with the pointer over it until the program ends.
// Without a window manager keys go to the window under the pointer, and the dialog moves to the
// middle of the screen once its previews are up, so it is looked up anew for every press.
bool TestSettings::runDialogUntouched(SaverProcess &saver)
{
    if (!saver.start({}) || !session.display->waitForWindows(saver.pid(), 1, kWindowTimeoutMs))
        return false;
    QDeadlineTimer deadline(kExitTimeoutMs);
    while (!saver.waitForExit(kEscapeEveryMs) && !deadline.hasExpired()) {
        const QList<XDisplay::WindowInfo> windows = session.display->viewableWindowsOf(saver.pid());
        if (windows.isEmpty())
            continue;
        const QPoint centre = windows.first().geometry.center();
        session.display->moveTo(centre.x(), centre.y());
        session.display->pressKey(XK_Escape);
    }
    return !saver.isRunning();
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
    QTest::newRow("empty file: flags off, default interval")
        << QByteArray("") << savedAs({}, 10000);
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
        QVERIFY(writeFile(saver.settingsPath(), stored));

    QVERIFY2(runDialogUntouched(saver), saver.standardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);

    QCOMPARE(savedKeys(saver.settingsPath()), sorted(saved));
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
    QTest::newRow("user folder read-only too: one line, nothing else")
        << shipped << QByteArray() << false << QStringList() << 1;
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
        QVERIFY(writeFile(userFile, own));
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
        QVERIFY(writeFile(saver.settingsPath(), shipped));
        QVERIFY(QFile::setPermissions(saver.settingsPath(), QFileDevice::ReadOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    QVERIFY(QFile::setPermissions(saver.folder(), kReadOnlyToOthers));
    if (!saver.setFolderImmutable(true))
        QSKIP("chattr +i is refused here, so the program's folder cannot be kept read-only");
    const auto unlock = qScopeGuard([&saver] { saver.setFolderImmutable(false); });

    QVERIFY2(runDialogUntouched(saver), saver.standardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);

    if (saved.isEmpty())
        QVERIFY(!QFileInfo::exists(userFile));
    else
        QCOMPARE(savedKeys(userFile), sorted(saved));
    QCOMPARE(linesNaming(saver.standardError(), userFile).size(), complaints);
    QCOMPARE(readFile(saver.settingsPath()), shipped);
    QStringList programFolder{QStringLiteral("Tellorin")};
    if (!shipped.isNull())
        programFolder << QStringLiteral("Tellorin.ini");
    QCOMPARE(QDir(saver.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), programFolder);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
