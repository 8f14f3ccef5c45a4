#include "platform/SaverLayerShell.h"

#include "platform/Platform.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#ifdef TELLORIN_LAYER_SHELL
#include <LayerShellQt/Shell>
#include <LayerShellQt/Window>
#endif

// layer-shell-qt's choice is the shell integration Qt's Wayland plugin reads as it connects. It
// names the layer shell alone, and a compositor without the protocol would then leave every
// window without a shell, never shown: Qt takes the first integration of a list that the
// compositor supports, so the usual xdg-shell follows it. A choice of the user's own stands.
void SaverLayerShell::request()
{
#ifdef TELLORIN_LAYER_SHELL
    if (!Platform::isWaylandSession() || qEnvironmentVariableIsSet("QT_WAYLAND_SHELL_INTEGRATION"))
        return;
    LayerShellQt::Shell::useLayerShell();
    qputenv("QT_WAYLAND_SHELL_INTEGRATION", qgetenv("QT_WAYLAND_SHELL_INTEGRATION") + ";xdg-shell");
#endif
}

bool SaverLayerShell::place(QWindow *window, QScreen *screen)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
#ifdef TELLORIN_LAYER_SHELL
    LayerShellQt::Window *surface = LayerShellQt::Window::get(window);
    surface->setScope(QStringLiteral("tellorin"));
    surface->setLayer(LayerShellQt::Window::LayerOverlay);
    surface->setAnchors(LayerShellQt::Window::Anchors(LayerShellQt::Window::AnchorTop)
                        | LayerShellQt::Window::AnchorBottom | LayerShellQt::Window::AnchorLeft
                        | LayerShellQt::Window::AnchorRight);
    // -1: over the space that panels keep to themselves, not beside it.
    surface->setExclusiveZone(-1);
    surface->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityExclusive);
    surface->setDesiredOutput(screen);
#else
    Q_UNUSED(window)
    Q_UNUSED(screen)
#endif
    return true;
}
