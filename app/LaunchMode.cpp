#include "app/LaunchMode.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The settings a hack's line may set, by the words of their switches.
struct FlagName
{
    const char *name;
    bool SettingsStore::Values::*flag;
};
const FlagName flagNames[] = {
    {"info", &SettingsStore::Values::bInfo},
    {"close-up", &SettingsStore::Values::bPlanet},
    {"orbits", &SettingsStore::Values::bPlanetOrbit},
    {"random", &SettingsStore::Values::bPlanetRandom},
    {"clock", &SettingsStore::Values::bTime},
    {"title", &SettingsStore::Values::bTitle},
};

const int millisecondsPerSecond = 1000;

// The flag a switch names, off where "no-" follows the dashes; null for any other argument.
const FlagName *flagNamed(const QString &argument, bool &on)
{
    static const QRegularExpression flagSwitch(QStringLiteral("^--?(no-)?([a-z-]+)$"));
    const QRegularExpressionMatch match = flagSwitch.match(argument);
    for (const FlagName &flagName : flagNames) {
        if (match.hasMatch() && match.captured(2) == QLatin1String(flagName.name)) {
            on = match.capturedLength(1) == 0;
            return &flagName;
        }
    }
    return nullptr;
}

// Captures the seconds after an equals sign, where there is one.
const QRegularExpression &intervalSwitch()
{
    static const QRegularExpression interval(QStringLiteral("^--?interval(?:=(.*))?$"));
    return interval;
}

} // namespace

LaunchMode::LaunchMode(Kind kind, const QString &hostText, quintptr host, bool followHost)
    : kind(kind)
    , hostText(hostText)
    , host(host)
    , followHost(followHost)
{
}

LaunchMode LaunchMode::fromArguments(const QStringList &arguments, const QString &hackWindow)
{
    if (arguments.size() < 2)
        return LaunchMode(Settings);
    const QString &first = arguments.at(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("/?"))
        return LaunchMode(Help);
    if (first == QLatin1String("--version"))
        return LaunchMode(Version);
#ifndef Q_OS_WIN
    if (first.startsWith(QLatin1String("--xscreensaver-")))
        return forXScreenSaverList(arguments);
#endif
    if (isHackSwitch(first) || isSettingSwitch(first))
        return forHack(arguments, hackWindow);
    return forWindowsSwitch(arguments);
}

// "/s", "/c..." or "/p", with a slash or a dash, in either letter case. Anything else, "/s:5" or
// "/a 123" as much as "xc", is a mistake: a guess at a preview would draw into a window that the
// number only happened to name.
LaunchMode LaunchMode::forWindowsSwitch(const QStringList &arguments)
{
    const QString &first = arguments.at(1);
    if (first.size() < 2 || (first.at(0) != QLatin1Char('/') && first.at(0) != QLatin1Char('-')))
        return LaunchMode(Usage);
    const QChar letter = first.at(1).toLower();
    const QString rest = first.mid(2);
    if (letter == QLatin1Char('c'))
        return LaunchMode(Settings);
    if (letter == QLatin1Char('s') && rest.isEmpty())
        return LaunchMode(Saver);
    if (letter == QLatin1Char('p') && rest.isEmpty())
        return forPreview(arguments.value(2));
    if (letter == QLatin1Char('p') && rest.startsWith(QLatin1Char(':')))
        return forPreview(rest.mid(1));
    return LaunchMode(Usage);
}

// An empty handle is a handle left out.
LaunchMode LaunchMode::forPreview(const QString &handle)
{
    if (handle.isEmpty())
        return LaunchMode(Usage);
    return LaunchMode(Preview, handle, readPreviewHandle(handle));
}

#ifndef Q_OS_WIN
LaunchMode LaunchMode::forXScreenSaverList(const QStringList &arguments)
{
    const QString &change = arguments.at(1);
    if (arguments.size() == 2 && change == QLatin1String("--xscreensaver-add"))
        return LaunchMode(XScreenSaverAdd);
    if (arguments.size() == 3 && change == QLatin1String("--xscreensaver-add") && arguments.at(2) == QLatin1String("--select"))
        return LaunchMode(XScreenSaverSelect);
    if (arguments.size() == 2 && change == QLatin1String("--xscreensaver-remove"))
        return LaunchMode(XScreenSaverRemove);
    return LaunchMode(Usage);
}
#endif

// The handle follows a window-id switch wherever it stands ("--root --window-id 0x400C9C"
// from the settings program), in hex when written so; otherwise a handle right after a first
// "--root" is one as for "/p". Only when neither is there does the environment name the window.
// Settings switches may stand anywhere among them; any other argument is a mistake.
LaunchMode LaunchMode::forHack(const QStringList &arguments, const QString &hackWindow)
{
    LaunchMode mode(Preview, QString(), 0, true);
    bool hasWindowId = false;
    QString windowId;
    bool hasHandle = false;
    QString handle;
    for (int at = 1; at < arguments.size(); ++at) {
        const QString &argument = arguments.at(at);
        const bool valueFollows = at + 1 < arguments.size() && !looksLikeSwitch(arguments.at(at + 1));
        if (windowIdSwitch().match(argument).hasMatch()) {
            if (valueFollows) {
                hasWindowId = true;
                windowId = arguments.at(++at);
            }
        } else if (rootSwitch().match(argument).hasMatch()) {
            if (at == 1 && valueFollows) {
                hasHandle = true;
                handle = arguments.at(++at);
            }
        } else if (!mode.readSettingSwitch(arguments, at)) {
            return LaunchMode(Usage);
        }
    }
    if (hasWindowId) {
        mode.hostText = windowId;
        mode.host = readHexOrDecimal(windowId);
    } else if (hasHandle) {
        mode.hostText = handle;
        mode.host = readPreviewHandle(handle);
    } else if (!hackWindow.isEmpty()) {
        mode.hostText = hackWindow;
        mode.host = readHexOrDecimal(hackWindow);
    } else {
        return LaunchMode(Usage);
    }
    return mode;
}

// A flag's switch, or the interval's with its seconds: after the switch (at moves on to them) or
// after an equals sign.
bool LaunchMode::readSettingSwitch(const QStringList &arguments, int &at)
{
    const QString &argument = arguments.at(at);
    bool on = false;
    if (const FlagName *flagName = flagNamed(argument, on)) {
        flagChanges.append({flagName->flag, on});
        return true;
    }
    const QRegularExpressionMatch intervalMatch = intervalSwitch().match(argument);
    if (!intervalMatch.hasMatch())
        return false;
    if (intervalMatch.capturedStart(1) >= 0)
        return readSeconds(intervalMatch.captured(1), interval);
    return ++at < arguments.size() && readSeconds(arguments.at(at), interval);
}

// Seconds, whole as XScreenSaver's slider writes them, or with a fraction ("2.5", "10.0") as
// a slider over decimals would; the interval is then made usable as one read from the settings
// file is. A number too large to count in milliseconds is no interval, nor is "0x10" or "inf".
bool LaunchMode::readSeconds(const QString &text, int &milliseconds)
{
    bool number = false;
    const double seconds = text.toDouble(&number);
    const double most = double(std::numeric_limits<int>::max()) / millisecondsPerSecond;
    if (!number || !std::isfinite(seconds) || std::fabs(seconds) > most)
        return false;
    milliseconds = SettingsStore::usableInterval(int(std::lround(seconds * millisecondsPerSecond)));
    return true;
}

// X toolkit options: one or two dashes, letter case as written.
bool LaunchMode::isHackSwitch(const QString &argument)
{
    return rootSwitch().match(argument).hasMatch() || windowIdSwitch().match(argument).hasMatch();
}

bool LaunchMode::isSettingSwitch(const QString &argument)
{
    bool on = false;
    return flagNamed(argument, on) || intervalSwitch().match(argument).hasMatch();
}

// What a window id or the seconds never start with: a dash and a letter. "-1" is a value.
bool LaunchMode::looksLikeSwitch(const QString &argument)
{
    static const QRegularExpression aSwitch(QStringLiteral("^--?[A-Za-z]"));
    return aSwitch.match(argument).hasMatch();
}

const QRegularExpression &LaunchMode::rootSwitch()
{
    static const QRegularExpression root(QStringLiteral("^--?root$"));
    return root;
}

const QRegularExpression &LaunchMode::windowIdSwitch()
{
    static const QRegularExpression windowId(QStringLiteral("^--?window-id$"));
    return windowId;
}

// Windows writes a window handle in decimal; on X11 a person passes the id as xwininfo or
// xdotool printed it, often in hex.
quintptr LaunchMode::readPreviewHandle(const QString &text)
{
#ifdef Q_OS_WIN
    return readDecimal(text);
#else
    return readHexOrDecimal(text);
#endif
}

// Text that is not a decimal integer, or one outside the signed 32-bit range, gives 0: a
// handle that names no window.
quintptr LaunchMode::readDecimal(const QString &text)
{
    return quintptr(quint32(text.toInt(nullptr, 10)));
}

// "0x" or "0X" and hex digits, as XScreenSaver writes window ids; anything else by the
// decimal rule.
quintptr LaunchMode::readHexOrDecimal(const QString &text)
{
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return quintptr(text.toUInt(nullptr, 16));
    return readDecimal(text);
}

LaunchMode::Kind LaunchMode::getKind() const { return kind; }
quintptr LaunchMode::getHost() const { return host; }
QString LaunchMode::getHostText() const { return hostText; }
bool LaunchMode::getFollowHost() const { return followHost; }

SettingsStore::Values LaunchMode::appliedTo(const SettingsStore::Values &read) const
{
    SettingsStore::Values values = read;
    for (const FlagChange &change : flagChanges)
        values.*change.flag = change.on;
    if (interval > 0)
        values.iTimerPlanet = interval;
    return values;
}
