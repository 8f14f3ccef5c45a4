// Tellorin /s on a driver whose buffer swap waits for the display's next blank, as Windows' and
// the vendor drivers with vsync on do (tests/vsync, preloaded into the program): however many
// screens, every screen's window keeps the saver's own pace of 25 frames a second, as it does
// on a driver whose swap never waits. A program that swaps several windows one after another
// on one thread, each waiting for the blank, gets the refresh rate divided among its windows.
//
// Each window's frames are counted from outside, by the X server's reports. The screens are
// small so that drawing them is not what limits the rate.

#include "harness/SaverProcess.h"
#include "harness/WindowFrameRates.h"
#include "harness/XSession.h"

#include <QFile>
#include <QtTest>

namespace {
const int kWindowTimeoutMs = 30000;
const int kDrawingTimeoutMs = 30000;
const int kSettleMs = 2000;   // after every window has drawn: the textures made, the first swings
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
    saver.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), QStringLiteral(TELLORIN_SWAP_AT_BLANK));
    saver.setEnvironmentValue(QStringLiteral("TELLORIN_TEST_REFRESH_HZ"), QString::number(refreshHz));
    QVERIFY2(saver.start({QStringLiteral("/s")}), qPrintable(saver.errorString()));
    QVERIFY2(session.display->waitForWindows(saver.pid(), screens.size(), kWindowTimeoutMs),
             saver.standardError().constData());
    QFile maps(QStringLiteral("/proc/%1/maps").arg(saver.pid()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(maps.readAll().contains(TELLORIN_SWAP_AT_BLANK), "the driver that waits was not loaded");

    QList<quintptr> windows;
    for (const XDisplay::WindowInfo &window : session.display->viewableWindowsOf(saver.pid()))
        windows.append(window.id);
    WindowFrameRates rates(session.server.display());
    const bool allDraw = QTest::qWaitFor([&] {
        const QList<double> opening = rates.measure(windows, 500);
        return !opening.isEmpty() && *std::min_element(opening.begin(), opening.end()) > 0.0;
    }, kDrawingTimeoutMs);
    QVERIFY2(allDraw, qPrintable(rates.errorString() + saver.standardError()));
    QTest::qWait(kSettleMs);

    const QList<double> perSecond = rates.measure(windows, kMeasureMs);
    QCOMPARE(perSecond.size(), windows.size());
    QStringList figures;
    for (double rate : perSecond)
        figures << QString::number(rate, 'f', 1);
    qInfo("frames/s per window: %s", qPrintable(figures.join(", ")));
    for (double rate : perSecond)
        QVERIFY2(rate >= kLeastRate, qPrintable(QStringLiteral("frames/s per window: ") + figures.join(", ")));
    QVERIFY2(saver.isRunning(), saver.standardError().constData());
}

QTEST_GUILESS_MAIN(TestFramePacing)
#include "tst_framepacing.moc"
