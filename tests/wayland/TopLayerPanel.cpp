// A panel as a bar or a dock puts on a Wayland compositor's top layer: a strip of one colour
// along the top edge of the first output, keeping that much of the output to itself, until it
// is ended. Run by tst_wayland, which looks for its colour over the saver.
//
//     TopLayerPanel <height in pixels> <colour name>

#include <LayerShellQt/Shell>
#include <LayerShellQt/Window>

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

namespace {
class Panel : public QRasterWindow
{
public:
    explicit Panel(const QColor &colour)
        : colour(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), colour); }

private:
    QColor colour;
};
} // namespace

int main(int argc, char *argv[])
{
    LayerShellQt::Shell::useLayerShell();
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    const int height = arguments.at(1).toInt();
    Panel panel{QColor(arguments.at(2))};
    panel.resize(QGuiApplication::primaryScreen()->size().width(), height);
    LayerShellQt::Window *surface = LayerShellQt::Window::get(&panel);
    surface->setLayer(LayerShellQt::Window::LayerTop);
    surface->setAnchors(LayerShellQt::Window::Anchors(LayerShellQt::Window::AnchorTop)
                        | LayerShellQt::Window::AnchorLeft | LayerShellQt::Window::AnchorRight);
    surface->setExclusiveZone(height);
    surface->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityNone);
    surface->setDesiredOutput(QGuiApplication::primaryScreen());
    panel.show();
    return application.exec();
}
