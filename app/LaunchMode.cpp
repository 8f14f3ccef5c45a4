#include "app/LaunchMode.h"

#include <QRegularExpression>

LaunchMode::LaunchMode(Kind kind, quintptr host, bool followHost)
    : kind(kind)
    , host(host)
    , followHost(followHost)
{
}

LaunchMode LaunchMode::fromArguments(const QStringList &arguments, const QString &hackWindow)
{
    if (arguments.size() < 2)
        return LaunchMode(Settings);
    if (arguments.at(1) == QLatin1String("--help") || arguments.at(1) == QLatin1String("-h")
        || arguments.at(1) == QLatin1String("/?"))
        return LaunchMode(Help);
    if (arguments.at(1) == QLatin1String("--version"))
        return LaunchMode(Version);
    if (arguments.at(1).startsWith(QLatin1String("--xscreensaver-")))
        return forXScreenSaverList(arguments);
    const QString first = arguments.at(1).toLower();
    if (first.compare(QLatin1String("/s"), Qt::CaseInsensitive) == 0)
        return LaunchMode(Saver);
    if (first.size() >= 2 && first.at(1) == QLatin1Char('c'))
        return LaunchMode(Settings);
    if (isHackSwitch(arguments.at(1)))
        return forHack(arguments, hackWindow);
    // Any other switch is a preview request; without its handle there is nothing to draw in.
    if (arguments.size() < 3)
        return LaunchMode(Usage);
    return LaunchMode(Preview, readDecimal(arguments.at(2)));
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
// for any preview switch. Only when neither is there does the environment name the window.
LaunchMode LaunchMode::forHack(const QStringList &arguments, const QString &hackWindow)
{
    const int windowId = arguments.indexOf(windowIdSwitch(), 1);
    const int handleAt = windowId > 0 ? windowId + 1 : 2;
    if (handleAt < arguments.size()) {
        const QString &handle = arguments.at(handleAt);
        return LaunchMode(Preview, windowId > 0 ? readHexOrDecimal(handle) : readDecimal(handle), true);
    }
    if (!hackWindow.isEmpty())
        return LaunchMode(Preview, readHexOrDecimal(hackWindow), true);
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
bool LaunchMode::getFollowHost() const { return followHost; }
