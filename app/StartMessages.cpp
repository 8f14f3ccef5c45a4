#include "app/StartMessages.h"

#include "platform/Platform.h"

#include <QByteArray>
#include <QVector>
#include <cstdio>
#include <cstdlib>

namespace {
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QVector<HeldMessage> gHeld;
} // namespace

StartMessages::StartMessages()
    : previous(qInstallMessageHandler(&StartMessages::hold))
{
}

StartMessages::~StartMessages()
{
    qInstallMessageHandler(previous);
    const QVector<HeldMessage> held = std::move(gHeld);
    gHeld.clear();
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

// Qt reports a window system it cannot reach as a fatal error, and aborts once the handler
// returns: this one does not return.
void StartMessages::hold(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(cannotOpenDisplay()));
        std::_Exit(1);
    }
    gHeld.append({type, QByteArray(context.category), message});
}

// Qt on Wayland names its display in WAYLAND_DISPLAY, on X11 in DISPLAY. In a Wayland session Qt
// tries X11 as well once Wayland fails, but the display the user looks for is the compositor's.
QString StartMessages::cannotOpenDisplay()
{
    const char *variable = Platform::isWaylandSession() ? "WAYLAND_DISPLAY" : "DISPLAY";
    const QString name = qEnvironmentVariable(variable);
    if (name.isEmpty())
        return QStringLiteral("Tellorin: cannot open display: %1 is not set").arg(QLatin1String(variable));
    return QStringLiteral("Tellorin: cannot open display \"%1\"").arg(name);
}
