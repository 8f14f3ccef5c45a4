/*
 * Runs a saver with a library preloaded into it and judges from outside whether its windows keep
 * up their frame rate. The environment has to be set before the program starts, since the dynamic
 * loader reads LD_PRELOAD only then; the check looks in the process's memory map to see that it
 * took effect.
 */
#include "harness/SwapAtBlank.h"

#include "harness/SaverProcess.h"
#include "harness/WindowFrameRates.h"
#include "harness/WindowTimeout.h"
#include "harness/XDisplay.h"

#include <QFile>
#include <QTest>

namespace {
const int kMeasureMs = 6000;
const double kLeastRate = 24.0; // [frames/s] the frame timer's 25, give or take a late frame
} // namespace

void SwapAtBlank::preload(SaverProcess &saver, int refreshHz)
{
    saver.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), QStringLiteral(TELLORIN_SWAP_AT_BLANK));
    saver.setEnvironmentValue(QStringLiteral("TELLORIN_TEST_REFRESH_HZ"), QString::number(refreshHz));
}

bool SwapAtBlank::isLoadedIn(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(TELLORIN_SWAP_AT_BLANK);
}

void SwapAtBlank::checkKeepsPace(SaverProcess &saver, const QString &server, const XDisplay &display,
                                 int count)
{
    WindowFrameRates rates(server);
    const QList<double> perSecond =
        rates.measureWindowsOf(display, saver.pid(), count, kMeasureMs, kWindowTimeoutMs);
    // Judged before the rates: without the library a good rate would say nothing about a swap that
    // waits.
    QVERIFY2(isLoadedIn(saver.pid()), "the driver that waits was not loaded");
    QVERIFY2(perSecond.size() == count, qPrintable(rates.errorString() + "; " + saver.standardError()));
    const QString figures = WindowFrameRates::describe(perSecond);
    qInfo("frames/s per window: %s", qPrintable(figures));
    for (double rate : perSecond)
        QVERIFY2(rate >= kLeastRate, qPrintable(QStringLiteral("frames/s per window: ") + figures));
    QVERIFY2(saver.isRunning(), saver.standardError().constData());
}
