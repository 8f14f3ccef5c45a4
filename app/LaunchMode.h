#ifndef LAUNCHMODE_H
#define LAUNCHMODE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QRegularExpression;

// What the command line asks for. The first argument chooses: "--help", "-h" or "/?" (the
// Windows habit) asks for the help text and "--version" for the version; none or "?c..." opens the
// settings, "/s" runs the saver, anything else is the preview whose host window handle
// follows as a decimal number; a preview without a handle is refused with the usage line.
// XScreenSaver starts a hack with --root (its daemon) or with --window-id and the id in hex
// (its settings program, which keeps the hack's own --root in front), and in both cases names
// the window in $XSCREENSAVER_WINDOW. These switches take the preview path as well; the daemons
// resize their windows as the screen changes, and a preview started so follows its host's size.
// "--xscreensaver-add" adds the program to the user's list of XScreenSaver hacks, followed by
// "--select" also as the one hack the daemon runs, and "--xscreensaver-remove" takes it out again;
// anything more after them is refused.
class LaunchMode
{
public:
    enum Kind { Settings, Saver, Preview, Usage, Help, Version, XScreenSaverAdd, XScreenSaverSelect, XScreenSaverRemove };

    // arguments as QCoreApplication::arguments() gives them: element 0 is the program.
    // hackWindow: the value of $XSCREENSAVER_WINDOW, empty when it is not set.
    static LaunchMode fromArguments(const QStringList &arguments, const QString &hackWindow);

    Kind getKind() const;
    quintptr getHost() const; // the preview's host window; 0 names no window
    bool getFollowHost() const; // the preview takes the host's size whenever it changes

private:
    LaunchMode(Kind kind, quintptr host = 0, bool followHost = false);

    static LaunchMode forXScreenSaverList(const QStringList &arguments);
    static LaunchMode forHack(const QStringList &arguments, const QString &hackWindow);
    static bool isHackSwitch(const QString &argument);
    static const QRegularExpression &windowIdSwitch();
    static quintptr readDecimal(const QString &text);
    static quintptr readHexOrDecimal(const QString &text);

    Kind kind;
    quintptr host;
    bool followHost;
};

#endif
