/*
 * Checks the private X server from outside: the screens it lays out, the text of a failed start,
 * separate displays for servers side by side, and its end. Each test starts servers of its own and
 * looks at them through fresh client connections or xdpyinfo. The end is tested twice, once by the
 * destructor and once by killing the process that owns the server, where no destructor can run.
 */
#include "harness/XDisplay.h"
#include "harness/XServer.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const int kServerGoneTimeoutMs = 10000;

// A size no other test's server has: once a server of this size is gone, its display number may
// at once serve another test's server, started beside this one.
const QSize kOwnSize(333, 222);

// Whether the server of kOwnSize still serves display.
bool servesOwnServer(const QString &display)
{
    XDisplay connection(display);
    // The size is asked only of an open connection. A display number taken over by another server
    // opens too, but with another root size, and so counts as gone.
    return connection.isOpen() && connection.rootSize() == kOwnSize;
}

// Starts a server in a child process that is then killed before any destructor runs, and
// returns the server's display.
QString displayOfServerOrphanedByCrash()
{
    // The pipe brings the display name, such as ":5", from the child to the parent.
    int fds[2];
    if (pipe(fds) != 0)
        return QString();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        auto *server = new XServer; // never deleted: the kill must do the cleaning up
        if (server->startOneScreen(kOwnSize)) {
            const QByteArray display = server->display().toLocal8Bit();
            if (write(fds[1], display.constData(), size_t(display.size())) < 0)
                _exit(1);
        }
        close(fds[1]);
        // SIGKILL cannot be caught, so neither destructors nor exit handlers run in the child.
        raise(SIGKILL);
    }
    // read() reports end of file only when no writer is left, so the parent's own copy of the
    // write end must be closed or a child that wrote nothing could leave it waiting.
    close(fds[1]);
    char buffer[32] = {};
    const ssize_t count = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    // Reaps the child, so its death is certain before the display name is returned.
    waitpid(child, nullptr, 0);
    return count > 0 ? QString::fromLocal8Bit(buffer, int(count)) : QString();
}
} // namespace

// The private X servers every display test relies on.
class TestXServer : public QObject
{
    Q_OBJECT

private slots:
    void servesItsScreens_data();
    void servesItsScreens();
    void servesScreensOfTheSizesGiven_data();
    void servesScreensOfTheSizesGiven();
    void reportsWhyItDidNotStart();
    void stopsWithItsOwner();
    void parallelServersHaveTheirOwnDisplays();
    void serverDiesWhenItsTestCrashes();
};

void TestXServer::servesItsScreens_data()
{
    QTest::addColumn<int>("screens");
    QTest::addColumn<QList<QRect>>("expected");

    QTest::newRow("one screen") << 1 << QList<QRect>{QRect(0, 0, 1920, 1080)};
    QTest::newRow("two screens")
        << 2 << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
}

void TestXServer::servesItsScreens()
{
    QFETCH(int, screens);
    QFETCH(QList<QRect>, expected);

    XServer server;
    QVERIFY2(server.start(screens), qPrintable(server.errorString()));
    QVERIFY(server.display().startsWith(':'));
    QCOMPARE(server.screens(), expected);

    XDisplay display(server.display());
    QVERIFY(display.isOpen());
    // A null rectangle united with another gives the other, so root grows to the bounding box:
    // 1920x1080 beside 1280x1024 gives 3200x1080.
    QRect root;
    for (const QRect &screen : expected)
        root |= screen;
    QCOMPARE(display.rootSize(), root.size());
}

void TestXServer::servesScreensOfTheSizesGiven_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<QRect>>("expected");

    QTest::newRow("three alike") << QList<QSize>{QSize(400, 300), QSize(400, 300), QSize(400, 300)}
                                 << QList<QRect>{QRect(0, 0, 400, 300), QRect(400, 0, 400, 300),
                                                 QRect(800, 0, 400, 300)};
    QTest::newRow("two of different sizes") << QList<QSize>{QSize(640, 480), QSize(400, 300)}
                                            << QList<QRect>{QRect(0, 0, 640, 480), QRect(640, 0, 400, 300)};
}

// The screens as the server itself lays them out (Xinerama's heads), not only as asked for.
void TestXServer::servesScreensOfTheSizesGiven()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<QRect>, expected);

    XServer server;
    QVERIFY2(server.startScreens(sizes), qPrintable(server.errorString()));
    QCOMPARE(server.screens(), expected);
    QProcess xdpyinfo;
    xdpyinfo.start(QStringLiteral("xdpyinfo"), {"-display", server.display(), "-ext", "XINERAMA"});
    QVERIFY(xdpyinfo.waitForFinished());
    QList<QRect> heads;
    const QRegularExpression head(QStringLiteral("head #\\d+: (\\d+)x(\\d+) @ (\\d+),(\\d+)"));
    auto found = head.globalMatch(QString::fromLocal8Bit(xdpyinfo.readAllStandardOutput()));
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        // A line such as "head #1: 400x300 @ 640,0" gives the size first and the position after
        // it, while QRect takes the position first.
        heads.append(QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                           match.captured(2).toInt()));
    }
    QCOMPARE(heads, expected);
}

void TestXServer::reportsWhyItDidNotStart()
{
    XServer server;
    // No screen can be -1 wide, so the start has to fail, and it must leave no display name
    // behind.
    QVERIFY(!server.startOneScreen(QSize(-1, 480)));
    QVERIFY(server.display().isEmpty());
    QVERIFY2(server.errorString().startsWith("Xvfb "), qPrintable(server.errorString()));
    // The server's own complaint follows the command line.
    QVERIFY2(server.errorString().count('\n') >= 2, qPrintable(server.errorString()));
}

void TestXServer::stopsWithItsOwner()
{
    QString display;
    {
        XServer server;
        QVERIFY2(server.startOneScreen(kOwnSize), qPrintable(server.errorString()));
        display = server.display();
        // Shows that the server did answer, or the check after the block would pass for one that
        // never ran.
        QVERIFY(servesOwnServer(display));
    }
    QVERIFY(!servesOwnServer(display));
}

void TestXServer::parallelServersHaveTheirOwnDisplays()
{
    XServer first;
    XServer second;
    // Both servers are alive at once, and their different sizes show that each name leads to its
    // own server.
    QVERIFY2(first.startOneScreen(QSize(640, 480)), qPrintable(first.errorString()));
    QVERIFY2(second.startOneScreen(QSize(800, 600)), qPrintable(second.errorString()));

    QVERIFY(first.display() != second.display());
    QCOMPARE(XDisplay(first.display()).rootSize(), QSize(640, 480));
    QCOMPARE(XDisplay(second.display()).rootSize(), QSize(800, 600));
}

void TestXServer::serverDiesWhenItsTestCrashes()
{
    const QString display = displayOfServerOrphanedByCrash();
    QVERIFY(display.startsWith(':'));
    // The server ends some time after its owner's death, so the check is repeated, with a new
    // connection each time, until the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!servesOwnServer(display), kServerGoneTimeoutMs);
}

QTEST_GUILESS_MAIN(TestXServer)
#include "tst_xserver.moc"
