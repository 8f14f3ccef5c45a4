#ifndef SETTINGSSTORE_H
#define SETTINGSSTORE_H

#include <QString>

// The seven display settings in Tellorin.ini. The file stays beside the program while that folder
// can be written; an installed program (read-only folder) keeps a per-user copy instead and reads
// a Tellorin.ini shipped beside it as its defaults.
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
    };

    // The settings dialog's interval bounds [ms]. Less than the shortest is no use: 0 makes the
    // timer fire on every pass of the event loop, and a negative interval stops the featured
    // body for good.
    static constexpr int shortestInterval = 1000;
    static constexpr int longestInterval = 25000;

    // The settings of this run, from the file loadPath() names, and into the one savePath() names.
    static Values load();
    static bool save(const Values &values);

    // Never fails: the built-in defaults without a file, else the file's values with the interval
    // made usable (missing or non-numeric: the default; below the shortest: the shortest).
    static Values read(const QString &path);
    // Writes all seven keys; on failure prints one line naming the file to standard error.
    static bool write(const QString &path, const Values &values);

    static QString loadPath(); // the file load() reads now
    static QString savePath(); // the file save() writes now
};

#endif
