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
#include "harness/WindowFrameRates.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QtTest>

namespace {
const int kMeasureMs = 6000;
const double kLeastRate = 24.0; // [frames/s] the frame timer's 25, give or take a late frame
} // namespace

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

    WindowFrameRates rates(session.server.display());
    const QList<double> perSecond =
        rates.measureWindowsOf(*session.display, saver.pid(), screens.size(), kMeasureMs, kWindowTimeoutMs);
    QVERIFY2(SwapAtBlank::isLoadedIn(saver.pid()), "the driver that waits was not loaded");
    QVERIFY2(perSecond.size() == screens.size(), qPrintable(rates.errorString() + "; " + saver.standardError()));
    const QString figures = WindowFrameRates::describe(perSecond);
    qInfo("frames/s per window: %s", qPrintable(figures));
    for (double rate : perSecond)
        QVERIFY2(rate >= kLeastRate, qPrintable(QStringLiteral("frames/s per window: ") + figures));
    QVERIFY2(saver.isRunning(), saver.standardError().constData());
}

QTEST_GUILESS_MAIN(TestFramePacing)
#include "tst_framepacing.moc"
