#include "app/LaunchMode.h"

LaunchMode::LaunchMode(Kind kind, quintptr host)
    : kind(kind)
    , host(host)
{
}

LaunchMode LaunchMode::fromArguments(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return LaunchMode(Settings);
    const QString first = arguments.at(1).toLower();
    if (first.compare(QLatin1String("/s"), Qt::CaseInsensitive) == 0)
        return LaunchMode(Saver);
    if (first.size() >= 2 && first.at(1) == QLatin1Char('c'))
        return LaunchMode(Settings);
    // Any other switch is a preview request; without its handle there is nothing to draw in.
    if (arguments.size() < 3)
        return LaunchMode(Usage);
    // Only decimal is read: "0x1A" gives 0, a handle that names no window.
    return LaunchMode(Preview, quintptr(quint32(arguments.at(2).toInt(nullptr, 10))));
}

LaunchMode::Kind LaunchMode::getKind() const { return kind; }
quintptr LaunchMode::getHost() const { return host; }
