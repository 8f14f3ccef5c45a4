#include "harness/AnimatedScene.h"
#include "harness/HackProcess.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XScreenSaverDaemon.h"
#include "harness/XSession.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const int kExitTimeoutMs = 30000;
const QString kDefaults = QStringLiteral("/etc/X11/app-defaults/XScreenSaver");
const QByteArray kEntry = "GL: \"Tellorin\" Tellorin --root \\n\\\n";
const QStringList kAdd{QStringLiteral("--xscreensaver-add")};
const QStringList kSelect{QStringLiteral("--xscreensaver-add"), QStringLiteral("--select")};
const QStringList kRemove{QStringLiteral("--xscreensaver-remove")};
const QFile::Permissions kEveryoneWrites = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                           | QFile::ReadOther | QFile::WriteOther;

// Some of XScreenSaver's own hacks as xscreensaver-settings 6.06 writes them, one left out of the
// rotation ('-').
const QByteArrayList kHacks{
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n",
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n",
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n",
    "  GL: \t\t\t\tglplanet --root\t\t\t\t    \\n\\\n",
};

// A ~/.xscreensaver as xscreensaver-settings 6.06 writes it, shortened, with mode:, selected: and
// the entries of programs: as given.
QByteArray settingsFile(const QByteArray &mode, int selected, const QByteArrayList &entries)
{
    return "# XScreenSaver Preferences File\n"
           "# Written by xscreensaver-settings 6.06 for nobody on Fri Dec 18 13:09:58 2026.\n"
           "# https://www.jwz.org/xscreensaver/\n"
           "\n"
           "timeout:\t0:11:00\n"
           "cycle:\t\t0:10:00\n"
           "lock:\t\tFalse\n"
           "installColormap:    True\n"
           "\n"
           "mode:\t\t" + mode + "\n"
           "selected:\t" + QByteArray::number(selected) + "\n"
           "\n"
           "programs:\t\t\t\t\t\t\t\t      \\\n"
           + entries.join() +
           "\n"
           "\n"
           "pointerHysteresis:  10\n"
           "authWarningSlack:   20\n";
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file's mode bits, without what Qt adds on what this process may do with it.
QFile::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path) & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

bool writeFile(const QString &path, const QByteArray &contents, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size()
           && file.setPermissions(permissions);
}

// The lines of the resource that starts on the line beginning with name, the one with the name
// left out: each one up to a line that does not end in '\'.
QByteArrayList resourceLines(const QByteArray &contents, const QByteArray &name)
{
    QByteArrayList lines = contents.split('\n');
    for (QByteArray &line : lines)
        line += '\n';
    int first = 0;
    while (first < lines.size() && !lines.at(first).startsWith(name))
        ++first;
    int last = first;
    while (last + 1 < lines.size() && lines.at(last).trimmed().endsWith('\\'))
        ++last;
    return lines.mid(first + 1, last - first);
}

// XScreenSaver's list of hacks from its app-defaults file, as a user's file gives it: programs:
// without the '*', and Tellorin's entry first when asked for.
QByteArray defaultList(bool withEntry)
{
    const QByteArray defaults = readAll(kDefaults);
    const int start = defaults.indexOf("\n*programs:") + 2;
    const QByteArray header = defaults.mid(start, defaults.indexOf('\n', start) + 1 - start);
    return header + (withEntry ? kEntry : QByteArray()) + resourceLines(defaults, "*programs:").join();
}

// What a file holds besides its list of hacks, comments and empty lines: its settings.
QByteArrayList settingsBesideList(const QByteArray &contents)
{
    const QByteArrayList list = resourceLines(contents, "programs:");
    QByteArrayList settings;
    for (const QByteArray &line : contents.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("programs:") && !list.contains(line + '\n'))
            settings << line;
    }
    return settings;
}

// The real program, as the user nobody whose home is home, without a display.
struct Switch
{
    explicit Switch(const QString &home)
        : program(QString())
    {
        program.setUnprivileged(true);
        program.setEnvironmentValue(QStringLiteral("HOME"), home);
    }

    // Runs the program with the arguments to its end; false if it did not start or end.
    bool run(const QStringList &arguments)
    {
        if (!program.start(arguments) || !program.waitForExit(kExitTimeoutMs))
            return false;
        output = QString::fromLocal8Bit(program.standardOutput());
        errors = QString::fromLocal8Bit(program.standardError());
        return program.exitStatus() == QProcess::NormalExit;
    }

    SaverProcess program;
    QString output;
    QString errors;
};

// A home of its own that the unprivileged user may write to.
struct Home
{
    Home() { SaverProcess::openToEveryone(folder.path()); }

    QString file() const { return folder.filePath(QStringLiteral(".xscreensaver")); }
    QString backup() const { return file() + QStringLiteral(".tellorin.bak"); }
    QStringList entries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
};
} // namespace

// The real program adds itself to a user's list of XScreenSaver hacks and takes itself out
// again, as that user, in a home of the test's own: the file it makes, the file it changes, the
// files it refuses to touch, and the real daemon running what it listed.
class TestXScreenSaverList : public QObject
{
    Q_OBJECT

private slots:
    void makesListFromDefaults_data();
    void makesListFromDefaults();
    void changesExistingFile_data();
    void changesExistingFile();
    void refuses_data();
    void refuses();
    void refusesWithoutXScreenSaver();
    void daemonRunsTellorin();
};

void TestXScreenSaverList::makesListFromDefaults_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArrayList>("settings"); // the file's lines besides the list and comments

    QTest::newRow("--xscreensaver-add") << kAdd << QByteArrayList();
    QTest::newRow("--xscreensaver-add --select") << kSelect << QByteArrayList{"mode:\t\tone", "selected:\t0"};
}

// Without ~/.xscreensaver the user has XScreenSaver's defaults: the new file lists every hack
// they list, in their order, Tellorin first, and leaves every other setting to them. The second
// run changes nothing, and the removal leaves the defaults' list.
void TestXScreenSaverList::makesListFromDefaults()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArrayList, settings);

    const QByteArrayList defaults = resourceLines(readAll(kDefaults), "*programs:");
    QVERIFY2(defaults.size() > 100, qPrintable(kDefaults));
    Home home;
    Switch program(home.folder.path());
    QVERIFY(program.run(arguments));
    QCOMPARE(program.program.exitCode(), 0);
    QCOMPARE(program.errors, QString());
    QVERIFY2(program.output.contains(home.file()), qPrintable(program.output));
    const QByteArray made = readAll(home.file());
    QCOMPARE(resourceLines(made, "programs:"), QByteArrayList{kEntry} + defaults);
    QCOMPARE(settingsBesideList(made), settings);
    QVERIFY(!QFile::exists(home.backup()));

    QVERIFY(program.run(arguments));
    QCOMPARE(program.program.exitCode(), 0);
    QVERIFY2(program.output.contains(QLatin1String("nothing changed")), qPrintable(program.output));
    QCOMPARE(readAll(home.file()), made);
    QVERIFY(!QFile::exists(home.backup()));

    QVERIFY(program.run(kRemove));
    QCOMPARE(program.program.exitCode(), 0);
    QCOMPARE(program.errors, QString());
    QCOMPARE(resourceLines(readAll(home.file()), "programs:"), defaults);
    QCOMPARE(readAll(home.backup()), made);
}

void TestXScreenSaverList::changesExistingFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("added");   // the file after the arguments, the first time and again
    QTest::addColumn<QByteArray>("removed"); // the file after --xscreensaver-remove then

    const QByteArrayList listed = QByteArrayList{kEntry} + kHacks;
    QTest::newRow("as xscreensaver-settings writes it")
        << settingsFile("random", -1, kHacks) << kAdd << settingsFile("random", -1, listed)
        << settingsFile("random", -1, kHacks);
    // selected: names a hack by its place from 0: below a new first entry it names the same hack.
    QTest::newRow("one hack selected") << settingsFile("one", 2, kHacks) << kAdd << settingsFile("one", 3, listed)
                                       << settingsFile("one", 2, kHacks);
    QTest::newRow("--select") << settingsFile("random", 2, kHacks) << kSelect << settingsFile("one", 0, listed)
                              << settingsFile("one", 0, kHacks);
    // As xscreensaver-settings writes Tellorin's line once the user has left it out of the rotation.
    const QByteArray leftOutEntry = "- GL: \t\t\t\t\"Tellorin\" Tellorin --root\t\t\t    \\n\\\n";
    const QByteArrayList leftOut = QByteArrayList{kHacks.at(0), leftOutEntry} + kHacks.mid(1);
    QTest::newRow("listed already, left out of the rotation")
        << settingsFile("one", 2, leftOut) << kAdd << settingsFile("one", 2, leftOut) << settingsFile("one", 1, kHacks);
    // A file without a list leaves the defaults' list in force: it gets that one, with Tellorin.
    const QByteArray timeout = "timeout:\t0:05:00\n";
    QTest::newRow("no list of hacks") << timeout << kAdd << timeout + '\n' + defaultList(true)
                                      << timeout + '\n' + defaultList(false);
}

// The file keeps every byte but for the entry and a selected: that follows its hack, and its
// permissions; the file as it was is kept beside it. The second run changes nothing; the removal
// takes out only Tellorin's entry.
void TestXScreenSaverList::changesExistingFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, added);
    QFETCH(QByteArray, removed);

    Home home;
    QVERIFY(writeFile(home.file(), before, kEveryoneWrites));
    Switch program(home.folder.path());
    for (int run = 1; run <= 2; ++run) {
        QVERIFY(program.run(arguments));
        QCOMPARE(program.program.exitCode(), 0);
        QCOMPARE(program.errors, QString());
        QVERIFY2(program.output.contains(home.file()), qPrintable(program.output));
        QCOMPARE(readAll(home.file()), added);
        QCOMPARE(modeOf(home.file()), kEveryoneWrites);
        QCOMPARE(QFile::exists(home.backup()), added != before);
        if (added != before) {
            QCOMPARE(readAll(home.backup()), before);
            QCOMPARE(modeOf(home.backup()), kEveryoneWrites);
        }
        if (run == 2 || added == before)
            QVERIFY2(program.output.contains(QLatin1String("nothing changed")), qPrintable(program.output));
    }

    QVERIFY(program.run(kRemove));
    QCOMPARE(program.program.exitCode(), 0);
    QCOMPARE(program.errors, QString());
    QCOMPARE(readAll(home.file()), removed);
    QCOMPARE(readAll(home.backup()), added);
    QVERIFY(program.run(kRemove));
    QCOMPARE(program.program.exitCode(), 0);
    QVERIFY2(program.output.contains(QLatin1String("nothing changed")), qPrintable(program.output));
    QCOMPARE(readAll(home.file()), removed);
}

void TestXScreenSaverList::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("before"); // the file, none if null
    QTest::addColumn<int>("permissions");   // the file's
    QTest::addColumn<bool>("homeWritable");
    QTest::addColumn<QString>("reason");    // in the message

    const QByteArray unlisted = settingsFile("random", -1, kHacks);
    const QByteArray listed = settingsFile("random", -1, QByteArrayList{kEntry} + kHacks);
    const int unreadable = 0;
    const int readOnly = int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const int writable = int(kEveryoneWrites);
    QTest::newRow("unreadable file, add") << kAdd << unlisted << unreadable << true << "cannot read";
    QTest::newRow("unreadable file, remove") << kRemove << listed << unreadable << true << "cannot read";
    QTest::newRow("read-only file, add") << kAdd << unlisted << readOnly << true << "cannot write";
    QTest::newRow("read-only file, --select") << kSelect << listed << readOnly << true << "cannot write";
    QTest::newRow("read-only file, remove") << kRemove << listed << readOnly << true << "cannot write";
    QTest::newRow("read-only home, add") << kAdd << unlisted << writable << false << "cannot write";
    QTest::newRow("read-only home without the file") << kAdd << QByteArray() << writable << false << "cannot write";
    QTest::newRow("read-only home, remove") << kRemove << listed << writable << false << "cannot write";
    // A list on the line of its name cannot go on in a line of ours.
    QTest::newRow("list on one line") << kAdd << QByteArray("programs:\tmaze --root\n") << writable << true
                                      << "on one line";
}

// A file the user may not read or replace, or a home where nothing can be written: the reason on
// standard error, status 1, and every file as it was, with nothing left beside it.
void TestXScreenSaverList::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, before);
    QFETCH(int, permissions);
    QFETCH(bool, homeWritable);
    QFETCH(QString, reason);

    Home home;
    if (!before.isNull())
        QVERIFY(writeFile(home.file(), before, QFile::Permissions(permissions)));
    const QStringList entries = home.entries();
    if (!homeWritable)
        QVERIFY(QFile::setPermissions(home.folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                              | QFile::ReadOther | QFile::ExeOther));
    Switch program(home.folder.path());
    QVERIFY(program.run(arguments));
    QCOMPARE(program.program.exitCode(), 1);
    QCOMPARE(program.output, QString());
    QVERIFY2(program.errors.startsWith(QLatin1String("Tellorin: ")) && program.errors.contains(reason)
                 && program.errors.contains(home.file()),
             qPrintable(program.errors));
    QCOMPARE(home.entries(), entries);
    if (!before.isNull()) {
        QCOMPARE(readAll(home.file()), before);
        QCOMPARE(modeOf(home.file()), QFile::Permissions(permissions));
    }
}

// Without XScreenSaver's defaults (an empty folder mounted over theirs, in a mount namespace of
// the program's own) and without its daemon on PATH, there is nothing to add to.
void TestXScreenSaverList::refusesWithoutXScreenSaver()
{
    Home home;
    const QTemporaryDir emptyPath;
    SaverProcess program{QString()};
    program.setEnvironmentValue(QStringLiteral("HOME"), home.folder.path());
    program.setEnvironmentValue(QStringLiteral("PATH"), emptyPath.path());
    const QString hideDefaults = QStringLiteral("/usr/bin/mount -t tmpfs none /etc/X11/app-defaults && exec \"$@\"");
    program.setLauncher(QStringLiteral("/usr/bin/unshare"), {"--mount", "/bin/sh", "-c", hideDefaults, "sh"});
    QVERIFY2(program.start(kAdd), qPrintable(program.errorString()));
    QVERIFY(program.waitForExit(kExitTimeoutMs));
    const QString errors = QString::fromLocal8Bit(program.standardError());
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(errors.startsWith(QLatin1String("Tellorin: XScreenSaver is not installed")), qPrintable(errors));
    QCOMPARE(program.standardOutput(), QByteArray());
    QVERIFY(home.entries().isEmpty());
}

// The daemon, running for a user without ~/.xscreensaver, reads the file the switch made once it
// is activated, and runs Tellorin, which shows the scene over the whole screen.
void TestXScreenSaverList::daemonRunsTellorin()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const XDisplay &display = *session.display;
    const QRect screen(QPoint(0, 0), display.rootSize());
    Home home;
    Switch program(home.folder.path());
    XScreenSaverDaemon daemon(session.server.display(), home.folder.path());
    // Where an installed program would be found.
    daemon.prependToPath(program.program.folder());
    QVERIFY2(daemon.start(), daemon.output().constData());

    QVERIFY(program.run(kSelect));
    QCOMPARE(program.program.exitCode(), 0);
    QCOMPARE(resourceLines(readAll(home.file()), "programs:"),
             QByteArrayList{kEntry} + resourceLines(readAll(kDefaults), "*programs:"));

    QCOMPARE(daemon.command({"-activate"}), 0);
    HackProcess hack;
    QTRY_VERIFY2_WITH_TIMEOUT((hack = HackProcess::find(program.program.programPath())).hasWindow(),
                              daemon.output().constData(), kWindowTimeoutMs);
    bool isId = false;
    const quintptr daemonWindow = hack.window(&isId);
    QVERIFY2(isId, qPrintable(hack.windowText));
    QTRY_COMPARE_WITH_TIMEOUT(display.viewableChildOf(daemonWindow).geometry, screen, kWindowTimeoutMs);
    QVERIFY(AnimatedScene::waitFor(display, screen, kWindowTimeoutMs));

    QCOMPARE(daemon.command({"-deactivate"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(HackProcess::find(program.program.programPath()).pid == 0, kExitTimeoutMs);
    QVERIFY(daemon.stop());
}

QTEST_GUILESS_MAIN(TestXScreenSaverList)
#include "tst_xscreensaverlist.moc"
