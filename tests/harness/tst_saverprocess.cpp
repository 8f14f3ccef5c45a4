/*
 * Runs the real program through SaverProcess on one private X server and checks which copy runs,
 * under which user, and that it ends with its SaverProcess. initTestCase() starts the server the
 * other tests share; if that fails, Qt Test skips them. What the program really does is read from
 * /proc and from the windows on the server.
 */
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {
const int kNobody = 65534;

// The real user id of a running process, from the "Uid:" line of /proc/<pid>/status.
int realUserOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line looks like "Uid: 1000 1000 1000 1000" with tabs between: simplified() turns
        // them into single spaces, and the first number is the real id, ahead of the effective
        // one.
        if (line.startsWith("Uid:"))
            return line.mid(4).simplified().split(' ').value(0).toInt();
    }
    return -1;
}

bool processExists(qint64 pid)
{
    // Signal 0 delivers nothing and only looks the process up. A child that has ended but was not
    // waited for still counts as existing.
    return kill(pid_t(pid), 0) == 0;
}
} // namespace

// How the harness runs the real program: from its own copy, as which user, and until when.
class TestSaverProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runsItsOwnCopy();
    void runsAsTheChosenUser_data();
    void runsAsTheChosenUser();
    void endsTheProgramWhenDestroyed();

private:
    XSession session;
};

void TestSaverProcess::initTestCase()
{
    QVERIFY2(session.start(), qPrintable(session.errorString()));
}

void TestSaverProcess::runsItsOwnCopy()
{
    SaverProcess first(session.server.display());
    SaverProcess second(session.server.display());
    QVERIFY2(first.start({"/s"}), qPrintable(first.errorString()));
    QVERIFY2(second.start({"/s"}), qPrintable(second.errorString()));

    QVERIFY(first.folder() != second.folder());
    QCOMPARE(QFileInfo(first.programPath()).path(), first.folder());
    QVERIFY(!QFileInfo(first.programPath()).isSymLink());
    QCOMPARE(QFileInfo(first.settingsPath()).path(), first.folder());
    // /proc/<pid>/exe points to the file the process was really started from, so this ties the
    // running program to the copy.
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(first.pid())).canonicalFilePath(),
             QFileInfo(first.programPath()).canonicalFilePath());
}

void TestSaverProcess::runsAsTheChosenUser_data()
{
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<int>("user");

    QTest::newRow("as the test's user") << false << int(getuid());
    QTest::newRow("as nobody") << true << kNobody;
}

void TestSaverProcess::runsAsTheChosenUser()
{
    QFETCH(bool, unprivileged);
    QFETCH(int, user);

    SaverProcess saver(session.server.display());
    saver.setUnprivileged(unprivileged);
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    // A window shows that the program itself is up before its user is read.
    QVERIFY2(session.display->waitForWindows(saver.pid(), 1, kWindowTimeoutMs), saver.standardError().constData());
    QCOMPARE(realUserOf(saver.pid()), user);
}

void TestSaverProcess::endsTheProgramWhenDestroyed()
{
    // Declared outside the block, as the number is needed after the destructor has run at the
    // block's end.
    qint64 pid = 0;
    {
        SaverProcess saver(session.server.display());
        QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
        QVERIFY(session.display->waitForWindows(saver.pid(), 1, kWindowTimeoutMs));
        pid = saver.pid();
    }
    QVERIFY(!processExists(pid));
    QVERIFY(session.display->windowsOf(pid).isEmpty());
}

QTEST_GUILESS_MAIN(TestSaverProcess)
#include "tst_saverprocess.moc"
