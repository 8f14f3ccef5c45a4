#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVariant>
#include <cstdio>

namespace {

const QString fileName = QStringLiteral("/Tellorin.ini");

// The six flags in the order they are read and written, then the interval. A flag that a file
// leaves out reads as its missing value, not as its default: files already in use were read so,
// and keep showing what they showed.
struct FlagKey
{
    const char *key;
    bool SettingsStore::Values::*flag;
    bool missing; // the value when the file leaves the key out
};
const FlagKey flagKeys[] = {
    {"Info", &SettingsStore::Values::bInfo, false},
    {"Planet", &SettingsStore::Values::bPlanet, false},
    {"PlanetOrbit", &SettingsStore::Values::bPlanetOrbit, false},
    {"PlanetRandom", &SettingsStore::Values::bPlanetRandom, false},
    {"Time", &SettingsStore::Values::bTime, false},
    {"Title", &SettingsStore::Values::bTitle, false},
};
// Spelt as the files already in use spell it. Missing, or not a number, it reads as the default
// interval (see usableInterval).
const char timerKey[] = "TimerCHange";

QString besideProgramPath()
{
    return QCoreApplication::applicationDirPath() + fileName;
}

QString perUserPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + fileName;
}

// The file is rewritten through a temporary file and a lock file beside it, so the folder must be
// writable, and an existing file too (a read-only one is a shipped default, not ours to replace).
// Both are found out by trying: on Windows a folder's or a file's access rights are not in its
// attributes, and a copy that an administrator put in the Windows folder reads as writable to
// every user.
bool canWriteBesideProgram()
{
    QTemporaryFile probe(QCoreApplication::applicationDirPath() + QStringLiteral("/Tellorin-XXXXXX"));
    if (!probe.open())
        return false;
    QFile file(besideProgramPath());
    return !file.exists() || file.open(QIODevice::ReadWrite);
}

int usableInterval(const QVariant &stored)
{
    bool numeric = false;
    const int interval = stored.toInt(&numeric);
    if (!numeric)
        return SettingsStore::Values().iTimerPlanet;
    return qMax(interval, SettingsStore::shortestInterval);
}

} // namespace

SettingsStore::Values SettingsStore::load()
{
    return read(loadPath());
}

bool SettingsStore::save(const Values &values)
{
    return write(savePath(), values);
}

SettingsStore::Values SettingsStore::read(const QString &path)
{
    Values values;
    if (!QFileInfo::exists(path))
        return values;

    const QSettings file(path, QSettings::IniFormat);
    for (const FlagKey &flagKey : flagKeys)
        values.*flagKey.flag = file.value(flagKey.key, flagKey.missing).toBool();
    values.iTimerPlanet = usableInterval(file.value(timerKey));
    return values;
}

bool SettingsStore::write(const QString &path, const Values &values)
{
    QSettings file(path, QSettings::IniFormat);
    for (const FlagKey &flagKey : flagKeys)
        file.setValue(flagKey.key, values.*flagKey.flag);
    file.setValue(timerKey, values.iTimerPlanet);
    file.sync();
    if (file.status() == QSettings::NoError)
        return true;
    std::fprintf(stderr, "Tellorin: could not save the settings to %s\n", qUtf8Printable(path));
    return false;
}

QString SettingsStore::loadPath()
{
    if (canWriteBesideProgram())
        return besideProgramPath();
    const QString perUser = perUserPath();
    if (QFileInfo::exists(perUser) || !QFileInfo::exists(besideProgramPath()))
        return perUser;
    return besideProgramPath();
}

QString SettingsStore::savePath()
{
    return canWriteBesideProgram() ? besideProgramPath() : perUserPath();
}
