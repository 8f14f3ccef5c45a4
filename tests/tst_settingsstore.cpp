/*
 * Puts real files, folders and symbolic links into temporary folders and checks what SettingsStore
 * makes of their paths when it reads, writes, creates or inspects them. Expected values are built
 * with withFlags(), and both sides of a comparison go through describe(). The link and refusal
 * tests share put(), which lays out one kind of entry in a fresh folder. Between them the tests
 * fix one rule: what holds no known key reads as the defaults, and neither write() nor create()
 * touches it.
 */
#include "harness/SettingsFlags.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {
using Values = SettingsStore::Values;

// Differs from the defaults in three flags and in the interval (7000, not 10000), so a reader that
// fell back to the defaults could not pass for one that read the file.
const QByteArray kStored = "[General]\nInfo=false\nPlanet=true\nPlanetOrbit=false\nPlanetRandom=true\n"
                           "Time=false\nTitle=true\nTimerCHange=7000\n";
} // namespace

// Lets a test table hold Values in a column. It specialises a Qt template, so it stands outside
// any namespace and ahead of the first addColumn<Values>.
Q_DECLARE_METATYPE(SettingsStore::Values)

// The settings file's reading rules, on files written here, in the test's own process.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the one ending in _data fills the table, then its partner runs
    // once for each row.
    void readsAFile_data();
    void readsAFile();
    void writesWhatItReads();
    void reportsAFileItCannotWrite();
    void tellsWhatStandsAtThePath_data();
    void tellsWhatStandsAtThePath();
    void followsALinkToSettings();
    void neverWritesThroughWhatIsNoSettingsFile_data();
    void neverWritesThroughWhatIsNoSettingsFile();
    void createsOnlyWhereNothingStands();

private:
    // Shared by the tests that make no folder of their own and kept as long as the test object, so
    // each of them must use file names no other uses.
    QTemporaryDir folder;
};

void TestSettingsStore::readsAFile_data()
{
    QTest::addColumn<QByteArray>("stored"); // null: no file
    QTest::addColumn<Values>("read");

    // Also what read() gives when it finds no settings at all.
    const Values allOn = withFlags(everyFlag(), 10000);
    const Values asStored = withFlags({Flag::Planet, Flag::PlanetRandom, Flag::Title}, 7000);
    const QByteArray allFlags = "[General]\nInfo=true\nPlanet=true\nPlanetOrbit=true\nPlanetRandom=true\n"
                                "Time=true\nTitle=true\n";

    QTest::newRow("no file: every flag on, 10 s") << QByteArray() << allOn;
    QTest::newRow("every key as stored") << kStored << asStored;
    // replace() edits in place, hence the copy of the constant.
    QTest::newRow("Windows line ends") << QByteArray(kStored).replace("\n", "\r\n") << asStored;
    QTest::newRow("keys in any order, without the section line")
        << QByteArray("TimerCHange=7000\nTitle=true\nTime=false\nPlanetRandom=true\nPlanetOrbit=false\n"
                      "Planet=true\nInfo=false\n")
        << asStored;
    QTest::newRow("missing flags are off")
        << QByteArray("[General]\nInfo=true\nTime=true\nTimerCHange=5000\n")
        << withFlags({Flag::Info, Flag::Time}, 5000);
    // Empty but not null, so readsAFile() does create a file, of no bytes; the null array of the
    // first row creates none.
    QTest::newRow("empty file: no settings, the defaults") << QByteArray("") << allOn;
    // A single known key makes the file count as settings, and then the absent flags read as off,
    // not as their default of on.
    QTest::newRow("only the interval: flags off")
        << QByteArray("[General]\nTimerCHange=4000\n") << withFlags({}, 4000);
    // "info" and "PLANET" match no key, so both flags are off; "TimerChange" is not "TimerCHange",
    // so its 3000 is ignored and the interval is the default 10000.
    QTest::newRow("keys in another case are other keys")
        << QByteArray("[General]\ninfo=true\nPLANET=true\nPlanetOrbit=true\nPlanetRandom=true\n"
                      "Time=true\nTitle=true\nTimerChange=3000\n")
        << withFlags({Flag::PlanetOrbit, Flag::PlanetRandom, Flag::Time, Flag::Title}, 10000);
    QTest::newRow("malformed booleans: off only for empty, 0 and false in any case")
        << QByteArray("[General]\nInfo=yes\nPlanet=0\nPlanetOrbit=FALSE\nPlanetRandom=2\nTime=\n"
                      "Title=off\nTimerCHange=4000\n")
        << withFlags({Flag::Info, Flag::PlanetRandom, Flag::Title}, 4000);
    // Text that is no whole number gives the default interval and leaves the flags as stored; a
    // whole number that is too small is raised to 1000 instead, as the rows for 0 and -5 show.
    QTest::newRow("interval abc: 10 s") << allFlags + "TimerCHange=abc\n" << allOn;
    QTest::newRow("interval 2.5: 10 s") << allFlags + "TimerCHange=2.5\n" << allOn;
    QTest::newRow("interval 0 raised to 1 s")
        << allFlags + "TimerCHange=0\n" << withFlags(everyFlag(), 1000);
    QTest::newRow("interval -5 raised to 1 s")
        << allFlags + "TimerCHange=-5\n" << withFlags(everyFlag(), 1000);
    QTest::newRow("interval 26000 kept")
        << allFlags + "TimerCHange=26000\n" << withFlags(everyFlag(), 26000);
    QTest::newRow("UTF-8 with a byte order mark, as Notepad wrote it")
        << QByteArray("\xEF\xBB\xBF") + kStored << asStored;
    // An INI file is 8-bit text: Notepad's "Unicode" reads as a file without the keys.
    QTest::newRow("UTF-16 is not read: no settings, the defaults")
        << QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromLatin1(kStored)).prepend("\xFF\xFE")
        << allOn;
    QTest::newRow("a file of another program: the defaults")
        << QByteArray("root:x:0:0:root:/root:/bin/bash\nnobody:x:65534:65534::/nonexistent:/usr/sbin/nologin\n")
        << allOn;
}

void TestSettingsStore::readsAFile()
{
    QFETCH(QByteArray, stored);
    QFETCH(Values, read);

    // The row's name becomes the file's name, so rows cannot meet each other's files; a new row's
    // name must hold no slash.
    const QString path = folder.filePath(QStringLiteral("%1.ini").arg(QTest::currentDataTag()));
    if (!stored.isNull()) {
        // Goes out of scope before read() is called, which closes the file and flushes what was
        // written.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(stored) == stored.size());
    }
    QCOMPARE(describe(SettingsStore::read(path)), describe(read));
}

void TestSettingsStore::writesWhatItReads()
{
    const QString path = folder.filePath(QStringLiteral("written.ini"));
    const Values values = withFlags({Flag::Info, Flag::PlanetOrbit, Flag::Time}, 2000);
    QVERIFY(SettingsStore::write(path, values));
    QCOMPARE(describe(SettingsStore::read(path)), describe(values));
}

// A missing folder is made; a file where the folder should be cannot be got round.
void TestSettingsStore::reportsAFileItCannotWrite()
{
    QVERIFY(SettingsStore::write(folder.filePath(QStringLiteral("new/folder/Tellorin.ini")), Values()));
    QFile inTheWay(folder.filePath(QStringLiteral("file")));
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    QVERIFY(!SettingsStore::write(folder.filePath(QStringLiteral("file/Tellorin.ini")), Values()));
}

namespace {
// What a test puts at a path: a file with contents, a folder, or a link to a file, to a folder
// or to nothing.
enum Stand { File, Folder, LinkToFile, LinkToFolder, LinkToNothing };

bool makeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Links lead to a neighbour in the same folder: "Tellorin.ini" points to "Tellorin.ini.target", a
// suffix followsALinkToSettings() relies on. The contents matter only for File and LinkToFile.
// False means that a step failed and the case was not set up.
bool put(const QDir &folder, const QString &name, Stand stand, const QByteArray &contents)
{
    const QString path = folder.filePath(name);
    const QString target = folder.filePath(name + QStringLiteral(".target"));
    switch (stand) {
    case File:
        return makeFile(path, contents);
    case Folder:
        return folder.mkdir(name);
    case LinkToFile:
        return makeFile(target, contents) && QFile::link(target, path);
    case LinkToFolder:
        return folder.mkdir(name + QStringLiteral(".target")) && QFile::link(target, path);
    case LinkToNothing:
        return QFile::link(target, path);
    }
    // Reached only by a value outside the enum, which is possible because the tables carry it as
    // an int.
    return false;
}
} // namespace

void TestSettingsStore::tellsWhatStandsAtThePath_data()
{
    // Both enums travel as int, since neither is declared to Qt's type system here; the test casts
    // back.
    QTest::addColumn<int>("stand");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("entry");

    using Entry = SettingsStore::Entry;
    QTest::newRow("a settings file") << int(File) << kStored << int(Entry::Settings);
    QTest::newRow("one key of seven") << int(File) << QByteArray("Title=false\n") << int(Entry::Settings);
    // Reads as the defaults, yet counts as something standing there, not as Missing, so saving
    // over it is refused.
    QTest::newRow("an empty file") << int(File) << QByteArray() << int(Entry::NotSettings);
    QTest::newRow("a file of another program")
        << int(File) << QByteArray("root:x:0:0:root:/root:/bin/bash\n") << int(Entry::NotSettings);
    QTest::newRow("a folder") << int(Folder) << QByteArray() << int(Entry::NotSettings);
    QTest::newRow("a link to a settings file") << int(LinkToFile) << kStored << int(Entry::Settings);
    QTest::newRow("a link to a file of another program")
        << int(LinkToFile) << QByteArray("root:x:0:0:root:/root:/bin/bash\n") << int(Entry::NotSettings);
    QTest::newRow("a link to a folder") << int(LinkToFolder) << QByteArray() << int(Entry::NotSettings);
    // Not Missing, though a plain existence check, which follows links, would find nothing.
    QTest::newRow("a link to nothing") << int(LinkToNothing) << QByteArray() << int(Entry::NotSettings);
}

void TestSettingsStore::tellsWhatStandsAtThePath()
{
    QFETCH(int, stand);
    QFETCH(QByteArray, contents);
    QFETCH(int, entry);

    QTemporaryDir here;
    QVERIFY(put(QDir(here.path()), QStringLiteral("Tellorin.ini"), Stand(stand), contents));
    QCOMPARE(int(SettingsStore::inspect(here.filePath(QStringLiteral("Tellorin.ini")))), entry);
    // Asked in the same folder, so the neighbour must not affect the answer.
    QCOMPARE(int(SettingsStore::inspect(here.filePath(QStringLiteral("missing.ini")))),
             int(SettingsStore::Entry::Missing));
}

// As dotfile managers keep a file elsewhere and link it into place: read and written through, the
// link kept.
void TestSettingsStore::followsALinkToSettings()
{
    QTemporaryDir here;
    QVERIFY(put(QDir(here.path()), QStringLiteral("Tellorin.ini"), LinkToFile, kStored));
    const QString link = here.filePath(QStringLiteral("Tellorin.ini"));
    QCOMPARE(describe(SettingsStore::read(link)),
             describe(withFlags({Flag::Planet, Flag::PlanetRandom, Flag::Title}, 7000)));
    const Values values = withFlags({Flag::Time}, 3000);
    QVERIFY(SettingsStore::write(link, values));
    // Saving by renaming a new file over the path would turn the link into a plain file.
    QVERIFY(QFileInfo(link).isSymLink());
    // Read from the target itself, to show that the values landed there.
    QCOMPARE(describe(SettingsStore::read(link + QStringLiteral(".target"))), describe(values));
}

// Each row is a case that tellsWhatStandsAtThePath() expects to be NotSettings.
void TestSettingsStore::neverWritesThroughWhatIsNoSettingsFile_data()
{
    QTest::addColumn<int>("stand");
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("a folder") << int(Folder) << QByteArray();
    QTest::newRow("a link to nothing") << int(LinkToNothing) << QByteArray();
    QTest::newRow("a link to a file of another program")
        << int(LinkToFile) << QByteArray("root:x:0:0:root:/root:/bin/bash\n");
    QTest::newRow("an empty file") << int(File) << QByteArray();
}

// Neither saved nor made: what stands there stays as it was, and nothing appears where a link
// points.
void TestSettingsStore::neverWritesThroughWhatIsNoSettingsFile()
{
    QFETCH(int, stand);
    QFETCH(QByteArray, contents);

    QTemporaryDir here;
    // Hides the member of the same name, so the listings hold this row's entries alone.
    const QDir folder(here.path());
    QVERIFY(put(folder, QStringLiteral("Tellorin.ini"), Stand(stand), contents));
    // Without QDir::System a link to nothing would be left out of the listing.
    const QStringList before = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    const QString path = here.filePath(QStringLiteral("Tellorin.ini"));
    // Taken before the calls, so the last check still knows where the link pointed.
    const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
    QVERIFY(!SettingsStore::write(path, Values()));
    QVERIFY(!SettingsStore::create(path, Values()));
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    // Skipped for the folder and the link to nothing; for those the unchanged listing is the
    // check, as a file made through the link would show up beside it.
    if (QFileInfo(target).isFile()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
}

void TestSettingsStore::createsOnlyWhereNothingStands()
{
    QTemporaryDir here;
    // The subfolder does not exist yet; create() has to make it.
    const QString path = here.filePath(QStringLiteral("folder/Tellorin.ini"));
    const Values values = withFlags({Flag::Info}, 2000);
    QVERIFY(SettingsStore::create(path, values));
    QCOMPARE(describe(SettingsStore::read(path)), describe(values));
    // Refused even though valid settings stand there, where write() would replace them.
    QVERIFY(!SettingsStore::create(path, Values()));
    QCOMPARE(describe(SettingsStore::read(path)), describe(values));
    // No second file, such as a temporary copy, may stay beside the new one.
    QCOMPARE(QDir(here.filePath(QStringLiteral("folder"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Tellorin.ini")});
}

// Nothing here opens a window, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
