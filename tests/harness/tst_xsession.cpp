#include "harness/XSession.h"

#include <QtTest>

// The fixture the Linux display tests start with: what it opens on its server, and that all of
// it goes with the session.
class TestXSession : public QObject
{
    Q_OBJECT

private slots:
    void opensWhatTheTestAsksFor();
    void servesTheScreenAsked_data();
    void servesTheScreenAsked();
    void reportsWhyItDidNotStart();
    void goesWithItsServer();
};

void TestXSession::opensWhatTheTestAsksFor()
{
    const QRect area(40, 30, 200, 100);
    XSession session;
    // The && keeps the order: the own connection is tried only on a server that started, and the
    // message printed belongs to whichever step failed.
    QVERIFY2(session.start() && session.openOwnConnection(), qPrintable(session.errorString()));
    QVERIFY(session.errorString().isEmpty());
    QVERIFY(session.display->isOpen());
    QVERIFY(session.own);

    const quintptr host = session.makeHost(area);
    const XDisplay::WindowInfo info = session.display->windowInfo(host);
    QCOMPARE(info.id, host);
    QCOMPARE(info.geometry, area);
    QVERIFY(info.viewable);
}

void TestXSession::servesTheScreenAsked_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QSize>("root");

    QTest::newRow("one screen") << "one" << QSize(1920, 1080);
    // The two screens stand side by side, 1920 + 1280 wide.
    QTest::newRow("two screens") << "two" << QSize(3200, 1080);
    QTest::newRow("one screen of a size") << "sized" << QSize(800, 600);
    QTest::newRow("a screen that can be resized") << "resizable" << QSize(640, 480);
}

void TestXSession::servesTheScreenAsked()
{
    QFETCH(QString, start);
    QFETCH(QSize, root);

    XSession session;
    // The last branch takes any other name, so a new row needs a branch of its own here.
    const bool started = start == "one" ? session.start()
                         : start == "two" ? session.start(2)
                         : start == "sized" ? session.startOneScreen(root)
                                            : session.startResizable(root);
    QVERIFY2(started, qPrintable(session.errorString()));
    QCOMPARE(session.display->rootSize(), root);
}

void TestXSession::reportsWhyItDidNotStart()
{
    XSession session;
    QVERIFY(!session.startOneScreen(QSize(-1, 480)));
    QVERIFY2(session.errorString().startsWith("Xvfb "), qPrintable(session.errorString()));
    // The client is opened only after the server has started, so a failed start leaves it null.
    QVERIFY(!session.display);
}

// Once the session is gone its display number may at once serve another test's server, started
// beside this one: the session's own is told by a screen size no other test's has.
void TestXSession::goesWithItsServer()
{
    const QSize ownSize(335, 225);
    QString display;
    {
        XSession session;
        QVERIFY2(session.startOneScreen(ownSize) && session.openOwnConnection(), qPrintable(session.errorString()));
        session.makeHost(QRect(0, 0, 320, 200));
        display = session.server.display();
        QCOMPARE(XDisplay(display).rootSize(), ownSize);
    }
    XDisplay connection(display);
    QVERIFY(!connection.isOpen() || connection.rootSize() != ownSize);
}

QTEST_GUILESS_MAIN(TestXSession)
#include "tst_xsession.moc"
