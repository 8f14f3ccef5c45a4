#ifndef SETTINGSFLAGS_H
#define SETTINGSFLAGS_H

#include "settings/SettingsStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Settings as a test names them: the flags that are on, by their keys in Tellorin.ini, every
// other flag off, and the interval in milliseconds.
//
//     withFlags({Flag::Info, Flag::Time}, 5000)
//     withFlags(everyFlag(), 10000)
enum class Flag { Info, Planet, PlanetOrbit, PlanetRandom, Time, Title };

// In the order the program writes them.
inline QList<Flag> everyFlag()
{
    return {Flag::Info, Flag::Planet, Flag::PlanetOrbit, Flag::PlanetRandom, Flag::Time, Flag::Title};
}

inline QString keyOf(Flag flag)
{
    const char *const keys[] = {"Info", "Planet", "PlanetOrbit", "PlanetRandom", "Time", "Title"};
    return QString::fromLatin1(keys[int(flag)]);
}

inline bool SettingsStore::Values::*memberOf(Flag flag)
{
    using Values = SettingsStore::Values;
    bool Values::*const members[] = {&Values::bInfo, &Values::bPlanet, &Values::bPlanetOrbit,
                                     &Values::bPlanetRandom, &Values::bTime, &Values::bTitle};
    return members[int(flag)];
}

inline SettingsStore::Values withFlags(const QList<Flag> &on, int interval)
{
    SettingsStore::Values values;
    for (Flag flag : everyFlag())
        values.*memberOf(flag) = on.contains(flag);
    values.iTimerPlanet = interval;
    return values;
}

// A settings file as a user wrote it by hand, in Windows' line ends: a program that wrote it
// again, even with the same values, would change its bytes.
const QByteArray kHandWrittenSettings = "[General]\r\nInfo=false\r\nPlanet=true\r\nPlanetOrbit=true\r\n"
                                        "PlanetRandom=false\r\nTime=true\r\nTitle=true\r\nTimerCHange=7000\r\n";

// The settings in a line a failed comparison shows: "Info=1 Planet=0 ... TimerCHange=7000".
inline QString describe(const SettingsStore::Values &values)
{
    QStringList words;
    for (Flag flag : everyFlag())
        words << QStringLiteral("%1=%2").arg(keyOf(flag)).arg(values.*memberOf(flag));
    return words.join(' ') + QStringLiteral(" TimerCHange=%1").arg(values.iTimerPlanet);
}

#endif
