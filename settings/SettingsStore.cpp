#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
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
// interval (see storedInterval).
const char timerKey[] = "TimerCHange";

QString besideProgramPath()
{
    return QCoreApplication::applicationDirPath() + fileName;
}

// The application's name, not the program file's, names the folder: a renamed program, or one
// started by another spelling of its path, keeps the same settings.
QString perUserPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + fileName;
}

// A system folder belongs to the package manager. A program run from one keeps its settings per
// user, root's run included: a file root left there would become every user's defaults.
bool runsFromSystemFolder()
{
#ifdef Q_OS_WIN
    // Windows keeps a user out of its folders by their rights, found out by trying below.
    return false;
#else
    const QString folder = QCoreApplication::applicationDirPath();
    return folder == QLatin1String("/usr") || folder.startsWith(QLatin1String("/usr/"));
#endif
}

// Where a file written at path lands: beside a link's target.
QString folderWrittenFor(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? QFileInfo(info.canonicalFilePath()).absolutePath() : info.absolutePath();
}

// The file is rewritten through a temporary file and a lock file beside it, so the folder must be
// writable, and an existing file too (a read-only one is a shipped default, not ours to replace).
// Both are found out by trying: on Windows a folder's or a file's access rights are not in its
// attributes, and a copy that an administrator put in the Windows folder reads as writable to
// every user.
bool canWriteBesideProgram()
{
    if (runsFromSystemFolder())
        return false;
    const QString path = besideProgramPath();
    const SettingsStore::Entry entry = SettingsStore::inspect(path);
    if (entry == SettingsStore::Entry::NotSettings)
        return false;
    QTemporaryFile probe(folderWrittenFor(path) + QStringLiteral("/Tellorin-XXXXXX"));
    if (!probe.open())
        return false;
    QFile file(path);
    return entry == SettingsStore::Entry::Missing || file.open(QIODevice::ReadWrite);
}

int storedInterval(const QVariant &stored)
{
    bool numeric = false;
    const int interval = stored.toInt(&numeric);
    if (!numeric)
        return SettingsStore::Values().iTimerPlanet;
    return SettingsStore::usableInterval(interval);
}

// QSettings replaces the file whole (QSaveFile), following a link to it, under a lock file.
bool writeKeys(const QString &path, const SettingsStore::Values &values)
{
    QSettings file(path, QSettings::IniFormat);
    for (const FlagKey &flagKey : flagKeys)
        file.setValue(flagKey.key, values.*flagKey.flag);
    file.setValue(timerKey, values.iTimerPlanet);
    file.sync();
    return file.status() == QSettings::NoError;
}

bool cannotSave(const QString &path, const char *why)
{
    std::fprintf(stderr, "Tellorin: could not save the settings to %s%s\n", qUtf8Printable(path), why);
    return false;
}

void sayNotSettings(const QString &path)
{
    std::fprintf(stderr, "Tellorin: %s is not a settings file and is left as it is\n",
                 qUtf8Printable(QDir::toNativeSeparators(path)));
}

} // namespace

bool SettingsStore::Values::operator==(const Values &other) const
{
    for (const FlagKey &flagKey : flagKeys) {
        if (this->*flagKey.flag != other.*flagKey.flag)
            return false;
    }
    return iTimerPlanet == other.iTimerPlanet;
}

bool SettingsStore::Values::operator!=(const Values &other) const
{
    return !(*this == other);
}

SettingsStore::Values SettingsStore::load()
{
    const QString besideProgram = besideProgramPath();
    const QString path = loadPath();
    if (path != besideProgram && inspect(besideProgram) == Entry::NotSettings)
        sayNotSettings(besideProgram);
    switch (inspect(path)) {
    case Entry::Missing:
        create(savePath(), Values());
        break;
    case Entry::NotSettings:
        sayNotSettings(path);
        break;
    case Entry::Settings:
        break;
    }
    return read(path);
}

bool SettingsStore::save(const Values &values)
{
    return write(savePath(), values);
}

SettingsStore::Entry SettingsStore::inspect(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return info.isSymLink() ? Entry::NotSettings : Entry::Missing;
    if (!info.isFile())
        return Entry::NotSettings;
    const QSettings file(path, QSettings::IniFormat);
    if (file.contains(timerKey))
        return Entry::Settings;
    for (const FlagKey &flagKey : flagKeys) {
        if (file.contains(flagKey.key))
            return Entry::Settings;
    }
    return Entry::NotSettings;
}

SettingsStore::Values SettingsStore::read(const QString &path)
{
    Values values;
    if (inspect(path) != Entry::Settings)
        return values;

    const QSettings file(path, QSettings::IniFormat);
    for (const FlagKey &flagKey : flagKeys)
        values.*flagKey.flag = file.value(flagKey.key, flagKey.missing).toBool();
    values.iTimerPlanet = storedInterval(file.value(timerKey));
    return values;
}

bool SettingsStore::write(const QString &path, const Values &values)
{
    // Written through, a link to nothing would make a file where it points.
    if (inspect(path) == Entry::NotSettings)
        return cannotSave(path, ": it is not a settings file");
    return writeKeys(path, values) || cannotSave(path, "");
}

// Written aside and then renamed into place, which fails where a file came first: another copy
// of the program that started at the same moment, or the user's save in its dialog. The file
// aside is named by the process, not made by QTemporaryFile, whose handle stays open until it
// is destroyed and on Windows keeps QSettings from replacing the file.
bool SettingsStore::create(const QString &path, const Values &values)
{
    if (inspect(path) != Entry::Missing)
        return false;
    const QString aside = QStringLiteral("%1.%2.new").arg(path).arg(QCoreApplication::applicationPid());
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !writeKeys(aside, values)) {
        QFile::remove(aside);
        return cannotSave(path, "");
    }
    const bool placed = QFile::rename(aside, path);
    QFile::remove(aside);
    return placed;
}

// Above the longest, an interval is the user's own choice, made by hand: kept.
int SettingsStore::usableInterval(int milliseconds)
{
    return qMax(milliseconds, shortestInterval);
}

QString SettingsStore::loadPath()
{
    if (canWriteBesideProgram())
        return besideProgramPath();
    const QString perUser = perUserPath();
    if (inspect(perUser) != Entry::Missing || inspect(besideProgramPath()) != Entry::Settings)
        return perUser;
    return besideProgramPath();
}

QString SettingsStore::savePath()
{
    return canWriteBesideProgram() ? besideProgramPath() : perUserPath();
}
