// Tellorin /s on a driver whose buffer swap waits for the display's next blank, as Windows' and
// the vendor drivers with vsync on do (tests/vsync, preloaded into the program): however many
// screens, every screen's window keeps the saver's own pace of 25 frames a second, as it does
// on a driver whose swap never waits. A program that swaps several windows one after another
// on one thread, each waiting for the blank, gets the refresh rate divided among its windows.
//
// Each window's frames are counted from outside, by the X server's reports. The screens are
// small so that drawing them is not what limits the rate.

#include "harness/SaverProcess.h"
#include "harness/SwapAtBlank.h"
#include "harness/XSession.h"

#include <QtTest>

class TestFramePacing : public QObject
{
    Q_OBJECT

private slots:
    void everyScreenKeepsThePace_data();
    void everyScreenKeepsThePace();
};

void TestFramePacing::everyScreenKeepsThePace_data()
{
    QTest::addColumn<QList<QSize>>("screens");
    QTest::addColumn<int>("refreshHz");

    const QSize screen(400, 300);
    QTest::newRow("one screen at 60 Hz") << QList<QSize>{screen} << 60;
    QTest::newRow("two screens at 60 Hz") << QList<QSize>{screen, screen} << 60;
    QTest::newRow("three screens at 60 Hz") << QList<QSize>{screen, screen, screen} << 60;
    QTest::newRow("one screen at 30 Hz") << QList<QSize>{screen} << 30;
    QTest::newRow("one screen at 144 Hz") << QList<QSize>{screen} << 144;
}

void TestFramePacing::everyScreenKeepsThePace()
{
    QFETCH(QList<QSize>, screens);
    QFETCH(int, refreshHz);

    XSession session;
    QVERIFY2(session.startScreens(screens), qPrintable(session.errorString()));
    SaverProcess saver(session.server.display());
    SwapAtBlank::preload(saver, refreshHz);
    QVERIFY2(saver.start({QStringLiteral("/s")}), qPrintable(saver.errorString()));

    SwapAtBlank::checkKeepsPace(saver, session.server.display(), *session.display, screens.size());
}

QTEST_GUILESS_MAIN(TestFramePacing)
#include "tst_framepacing.moc"
