#include "harness/SwapAtBlank.h"

#include "harness/SaverProcess.h"

#include <QFile>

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
