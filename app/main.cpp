#include "app/LaunchMode.h"
#include "render/QtSolar.h"

#include <QApplication>
#include <QScreen>
#include <QSharedPointer>
#include <QVector>
#include <QWindow>
#include <cstdio>

namespace {

// One window per screen, each at its screen's full geometry (task bars included).
QVector<QSharedPointer<QtSolar>> showSaverWindows()
{
    QVector<QSharedPointer<QtSolar>> windows;
    for (QScreen *screen : QGuiApplication::screens()) {
        QSharedPointer<QtSolar> window(new QtSolar);
        window->setGeometry(screen->geometry());
        window->winId();
        window->windowHandle()->setScreen(screen);
        window->showFullScreen();
        windows.append(window);
    }
    return windows;
}

int refuse(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const LaunchMode mode = LaunchMode::fromArguments(QCoreApplication::arguments());

    QVector<QSharedPointer<QtSolar>> saverWindows;
    switch (mode.getKind()) {
    case LaunchMode::Usage:
        return refuse("usage: Tellorin [/s | /c | /p <window handle>]");
    case LaunchMode::Settings:
        return refuse("Tellorin: the settings dialog is not built yet");
    case LaunchMode::Preview:
        return refuse("Tellorin: the preview is not built yet");
    case LaunchMode::Saver:
        saverWindows = showSaverWindows();
        break;
    }
    return application.exec();
}
