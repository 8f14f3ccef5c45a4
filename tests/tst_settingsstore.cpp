/*
 * Puts bytes on disk as INI files, reads them back through SettingsStore and compares the result
 * with the expected values. Each data row pairs a file's raw bytes with the flags and interval
 * they must give. Both sides of a comparison go through the same text form, so a failure prints
 * every flag with the interval. Writing is checked by a round trip and by whether a path can be
 * created at all. The tests share one temporary folder but use different file names, so they don't
 * depend on their order.
 */
#include "harness/SettingsFlags.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {
using Values = SettingsStore::Values;

QString describe(const Values &values)
{
    QStringList words;
    // The flags come from the shared list, each read through its member pointer, so a flag added
    // there is compared here too. A bool prints as 1 or 0.
    for (Flag flag : everyFlag())
        words << QStringLiteral("%1 %2").arg(keyOf(flag)).arg(values.*memberOf(flag));
    return words.join(' ') + QStringLiteral(" interval %1").arg(values.iTimerPlanet);
}

const QByteArray kStored = "[General]\nInfo=false\nPlanet=true\nPlanetOrbit=false\nPlanetRandom=true\n"
                           "Time=false\nTitle=true\nTimerCHange=7000\n";
} // namespace

// Lets the values travel through a test data column and QFETCH. It has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(SettingsStore::Values)

// The settings file's reading rules, on files written here, in the test's own process.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void readsAFile_data();
    void readsAFile();
    void writesWhatItReads();
    void reportsAFileItCannotWrite();

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir folder;
};

void TestSettingsStore::readsAFile_data()
{
    QTest::addColumn<QByteArray>("stored"); // null: no file
    QTest::addColumn<Values>("read");

    const Values allOn = withFlags(everyFlag(), 10000);
    const Values allOff = withFlags({}, 10000);
    const Values asStored = withFlags({Flag::Planet, Flag::PlanetRandom, Flag::Title}, 7000);
    // Has no interval line, so that each row below can append its own.
    const QByteArray allFlags = "[General]\nInfo=true\nPlanet=true\nPlanetOrbit=true\nPlanetRandom=true\n"
                                "Time=true\nTitle=true\n";

    QTest::newRow("no file: every flag on, 10 s") << QByteArray() << allOn;
    QTest::newRow("every key as stored") << kStored << asStored;
    // Works on a copy, as replace changes the array in place.
    QTest::newRow("Windows line ends") << QByteArray(kStored).replace("\n", "\r\n") << asStored;
    QTest::newRow("keys in any order, without the section line")
        << QByteArray("TimerCHange=7000\nTitle=true\nTime=false\nPlanetRandom=true\nPlanetOrbit=false\n"
                      "Planet=true\nInfo=false\n")
        << asStored;
    QTest::newRow("missing flags are off")
        << QByteArray("[General]\nInfo=true\nTime=true\nTimerCHange=5000\n")
        << withFlags({Flag::Info, Flag::Time}, 5000);
    // Empty but not null, so a file of no bytes is made. It must read differently from a missing
    // file, which turns every flag on.
    QTest::newRow("empty file: flags off, 10 s") << QByteArray("") << allOff;
    // Info, Planet and the interval are misspelt only by case: the two flags count as missing and
    // the interval falls back to 10000.
    QTest::newRow("keys in another case are other keys")
        << QByteArray("[General]\ninfo=true\nPLANET=true\nPlanetOrbit=true\nPlanetRandom=true\n"
                      "Time=true\nTitle=true\nTimerChange=3000\n")
        << withFlags({Flag::PlanetOrbit, Flag::PlanetRandom, Flag::Time, Flag::Title}, 10000);
    QTest::newRow("malformed booleans: off only for empty, 0 and false in any case")
        << QByteArray("[General]\nInfo=yes\nPlanet=0\nPlanetOrbit=FALSE\nPlanetRandom=2\nTime=\n"
                      "Title=off\nTimerCHange=4000\n")
        << withFlags({Flag::Info, Flag::PlanetRandom, Flag::Title}, 4000);
    QTest::newRow("interval abc: 10 s") << allFlags + "TimerCHange=abc\n" << allOn;
    // The fraction is not cut to 2, which would then be raised to 1000.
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
    QTest::newRow("UTF-16 is not read: flags off, 10 s")
        << QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromLatin1(kStored)).prepend("\xFF\xFE")
        << allOff;
}

void TestSettingsStore::readsAFile()
{
    QFETCH(QByteArray, stored);
    QFETCH(Values, read);

    const QString path = folder.filePath(QStringLiteral("%1.ini").arg(QTest::currentDataTag()));
    // isNull, not isEmpty: the empty file's row must still create its file.
    if (!stored.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(stored) == stored.size());
    }
    QCOMPARE(describe(SettingsStore::read(path)), describe(read));
}

void TestSettingsStore::writesWhatItReads()
{
    const QString path = folder.filePath(QStringLiteral("written.ini"));
    // A mixture of flags and an interval that neither a missing nor an empty file would give, so a
    // write that stored nothing cannot pass.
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

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
