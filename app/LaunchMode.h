#ifndef LAUNCHMODE_H
#define LAUNCHMODE_H

#include "settings/SettingsStore.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

class QRegularExpression;

// What the command line asks for. The first argument chooses: "--help", "-h" or "/?" (the
// Windows habit) asks for the help text and "--version" for the version. Windows' own switches
// take either letter case and a slash or a dash: none or "/c" opens the settings (anything after
// the c, as the owner's handle in "/c:1234", is left aside), "/s" runs the saver and "/p" the
// preview, whose host window handle follows after a colon ("/p:1234") or as the next argument,
// in decimal as Windows writes it, or on X11 also "0x" and hex, as X11's tools print window ids.
// A preview without a handle is refused with the usage line, and so is any other first argument.
// XScreenSaver starts a hack with --root (its daemon) or with --window-id and the id in hex
// (its settings program, which keeps the hack's own --root in front), and in both cases names
// the window in $XSCREENSAVER_WINDOW. These switches take the preview path as well; the daemons
// resize their windows as the screen changes, and a preview started so follows its host's size.
// Beside them, in any order, a hack's line may set the seven settings for that run, as
// XScreenSaver's settings program writes them from the hack's description: "--info",
// "--close-up", "--orbits", "--random", "--clock" and "--title" turn a setting on, the same with
// "no-" after the dashes ("--no-title") turn it off, and "--interval <seconds>" (or
// "--interval=<seconds>") sets the time between two featured planets. A switch left out keeps
// the settings file's value; the file itself is not changed. Like the toolkit's options they
// take one dash as well ("-no-title").
// On Linux, "--xscreensaver-add" adds the program to the user's list of XScreenSaver hacks,
// followed by "--select" also as the one hack the daemon runs, and "--xscreensaver-remove" takes
// it out again; anything more after them is refused. Windows has no XScreenSaver: there they are
// unknown switches.
class LaunchMode
{
public:
    enum Kind { Settings, Saver, Preview, Usage, Help, Version, XScreenSaverAdd, XScreenSaverSelect, XScreenSaverRemove };

    // arguments as QCoreApplication::arguments() gives them: element 0 is the program.
    // hackWindow: the value of $XSCREENSAVER_WINDOW, empty when it is not set.
    static LaunchMode fromArguments(const QStringList &arguments, const QString &hackWindow);

    Kind getKind() const;
    quintptr getHost() const; // the preview's host window; 0 names no window
    // The host's handle as the command line or $XSCREENSAVER_WINDOW wrote it, for the user to
    // recognise in a message: "-1" or "abc" name no window, and neither does the number they give.
    QString getHostText() const;
    bool getFollowHost() const; // the preview takes the host's size whenever it changes
    // The settings of this run: read, with the command line's settings switches over it.
    SettingsStore::Values appliedTo(const SettingsStore::Values &read) const;

private:
    LaunchMode(Kind kind, const QString &hostText = QString(), quintptr host = 0, bool followHost = false);

    static LaunchMode forWindowsSwitch(const QStringList &arguments);
    static LaunchMode forPreview(const QString &handle);
#ifndef Q_OS_WIN
    static LaunchMode forXScreenSaverList(const QStringList &arguments);
#endif
    static LaunchMode forHack(const QStringList &arguments, const QString &hackWindow);
    static bool isHackSwitch(const QString &argument);
    static bool isSettingSwitch(const QString &argument);
    static bool looksLikeSwitch(const QString &argument);
    static const QRegularExpression &rootSwitch();
    static const QRegularExpression &windowIdSwitch();
    bool readSettingSwitch(const QStringList &arguments, int &at);
    static bool readSeconds(const QString &text, int &milliseconds);
    static quintptr readPreviewHandle(const QString &text);
    static quintptr readDecimal(const QString &text);
    static quintptr readHexOrDecimal(const QString &text);

    // A flag that a switch sets, and to what.
    struct FlagChange
    {
        bool SettingsStore::Values::*flag;
        bool on;
    };

    Kind kind;
    QString hostText;
    quintptr host;
    bool followHost;
    QVector<FlagChange> flagChanges; // in the command line's order: the last word on a flag counts
    int interval = 0;                // [ms]; 0 where no switch sets it
};

#endif
