#ifndef SETTINGSSTORE_H
#define SETTINGSSTORE_H

#include <QString>

// The seven display settings in Tellorin.ini. The file stays beside the program while that folder
// can be written; an installed program (read-only folder, or a system folder on Linux) keeps a
// per-user copy instead and reads a Tellorin.ini shipped beside it as its defaults.
//
// A run reads the settings once, as it starts, and writes them only when the user has confirmed
// a change: several copies of the program run at once while a saver is configured (a control
// panel's preview beside the settings dialog), and a copy that wrote back at its end what it had
// read at its start would undo what the user had just saved in another.
class SettingsStore
{
public:
    struct Values
    {
        bool bInfo = true;
        bool bPlanet = true;
        bool bPlanetOrbit = true;
        bool bPlanetRandom = true;
        bool bTime = true;
        bool bTitle = true;
        int iTimerPlanet = 10000; // milliseconds between two featured bodies

        bool operator==(const Values &other) const;
        bool operator!=(const Values &other) const;
    };

    // What stands at a settings file's path.
    enum class Entry {
        Missing,     // nothing: the defaults
        Settings,    // a file with at least one of the seven keys (a link to one is followed)
        NotSettings, // a folder, a link to nothing, or a file without any of the keys
    };

    // The settings' interval bounds [ms]. Less than the shortest is no use: 0 makes the timer
    // fire on every pass of the event loop, and a negative interval stops the featured body for
    // good.
    static constexpr int shortestInterval = 1000;
    static constexpr int longestInterval = 25000;

    // The settings of this run, from the file loadPath() names. Where there is no settings file
    // yet, one is made with the defaults where save() would write, so that the user finds it;
    // a file that is there already is never replaced here. An entry that is not a settings file
    // is named in one line on standard error and left as it is.
    static Values load();
    // What the user confirmed, into the file savePath() names, replaced whole at once.
    static bool save(const Values &values);

    static Entry inspect(const QString &path);
    // Never fails: the built-in defaults where there is no settings file, else the file's values
    // with the interval made usable (missing or non-numeric: the default; below the shortest:
    // the shortest).
    static Values read(const QString &path);
    // An interval as given, but below the shortest: the shortest.
    static int usableInterval(int milliseconds);
    // Writes all seven keys; on failure prints one line naming the file to standard error.
    static bool write(const QString &path, const Values &values);
    // As write(), but only where nothing stands at path yet; false, and nothing said, where
    // something does.
    static bool create(const QString &path, const Values &values);

    static QString loadPath(); // the file load() reads now
    static QString savePath(); // the file save() writes now
};

#endif
