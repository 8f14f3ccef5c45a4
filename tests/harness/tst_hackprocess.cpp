/*
 * Checks how a running program is found by the path of its executable and how the window id in its
 * environment is read. The first test starts a real process with XSCREENSAVER_WINDOW set and
 * compares pid, text and number with what it passed in. The second builds a HackProcess straight
 * from a string, so it covers the parsing alone. A pid of 0 stands for nothing found.
 */
#include "harness/HackProcess.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// How the daemon tests find the hack a daemon started and read the window it was handed.
class TestHackProcess : public QObject
{
    Q_OBJECT

private slots:
    void findsTheProcessAndItsWindow();
    void readsTheWindowAsDaemonsWriteIt_data();
    void readsTheWindowAsDaemonsWriteIt();
};

// A program of its own path, so that no other process on the machine runs the same file.
void TestHackProcess::findsTheProcessAndItsWindow()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("hack"));
    // A copied sleep lives long enough to be looked up and ignores the extra variable. If no sleep
    // is installed the source path is empty, the copy fails and the test stops here.
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    QCOMPARE(HackProcess::find(program).pid, 0);

    QProcess hack;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), QStringLiteral("0x1A00003"));
    hack.setProcessEnvironment(environment);
    hack.start(program, {"60"});
    QVERIFY(hack.waitForStarted());

    HackProcess found;
    // The lookup is repeated until a result has a window, and that last result stays in found for
    // the comparisons below.
    QTRY_VERIFY((found = HackProcess::find(program)).hasWindow());
    QCOMPARE(found.pid, hack.processId());
    QCOMPARE(found.windowText, QStringLiteral("0x1A00003"));
    bool isId = false;
    QCOMPARE(found.window(&isId), quintptr(0x1A00003));
    QVERIFY(isId);

    hack.kill();
    QVERIFY(hack.waitForFinished());
    QTRY_COMPARE(HackProcess::find(program).pid, 0);
}

void TestHackProcess::readsTheWindowAsDaemonsWriteIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isId");
    QTest::addColumn<quintptr>("window");

    QTest::newRow("XScreenSaver's and MATE's 0x and upper case") << "0x1A00003" << true << quintptr(0x1A00003);
    QTest::newRow("lower case") << "0x3e00007" << true << quintptr(0x3e00007);
    // 27262979 is 0x1A00003 written in decimal; taken as hex digits it would name window
    // 0x27262979.
    QTest::newRow("decimal, which hex would misread") << "27262979" << false << quintptr(0);
    QTest::newRow("hex without 0x") << "1A00003" << false << quintptr(0);
    QTest::newRow("0x alone") << "0x" << false << quintptr(0);
    QTest::newRow("not a hex digit") << "0x1G" << false << quintptr(0);
    QTest::newRow("leading space") << " 0x1A00003" << false << quintptr(0);
    QTest::newRow("empty") << "" << false << quintptr(0);
}

void TestHackProcess::readsTheWindowAsDaemonsWriteIt()
{
    QFETCH(QString, text);
    QFETCH(bool, isId);
    QFETCH(quintptr, window);

    const HackProcess hack{1, text};
    // Starts as the opposite of the expected answer, so a window() that left it untouched would
    // fail.
    bool ok = !isId;
    QCOMPARE(hack.window(&ok), window);
    QCOMPARE(ok, isId);
}

QTEST_GUILESS_MAIN(TestHackProcess)
#include "tst_hackprocess.moc"
