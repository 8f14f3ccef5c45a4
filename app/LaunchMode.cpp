#include "app/LaunchMode.h"

#include <QRegularExpression>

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
    if (first.startsWith(QLatin1String("--xscreensaver-")))
        return forXScreenSaverList(arguments);
    if (isHackSwitch(first))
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

// The handle follows a window-id switch wherever it stands ("--root --window-id 0x400C9C"
// from the settings program), in hex when written so; otherwise it is the second argument as
// for "/p". Only when neither is there does the environment name the window.
LaunchMode LaunchMode::forHack(const QStringList &arguments, const QString &hackWindow)
{
    const int windowId = arguments.indexOf(windowIdSwitch(), 1);
    const int handleAt = windowId > 0 ? windowId + 1 : 2;
    if (handleAt < arguments.size()) {
        const QString &handle = arguments.at(handleAt);
        return LaunchMode(Preview, handle, windowId > 0 ? readHexOrDecimal(handle) : readPreviewHandle(handle), true);
    }
    if (!hackWindow.isEmpty())
        return LaunchMode(Preview, hackWindow, readHexOrDecimal(hackWindow), true);
    return LaunchMode(Usage);
}

// X toolkit options: one or two dashes, letter case as written.
bool LaunchMode::isHackSwitch(const QString &argument)
{
    static const QRegularExpression hackSwitch(QStringLiteral("^--?(root|window-id)$"));
    return hackSwitch.match(argument).hasMatch();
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
