#include "app/LaunchMode.h"
#include "app/Qt1.h"
#include "app/Qt2.h"
#include "app/SignalQuitter.h"
#include "render/QvTextureStore.h"
#include "settings/QtDialogSettings.h"

#include <QApplication>
#include <QScopedPointer>
#include <QScreen>
#include <QSharedPointer>
#include <QVector>
#include <cstdio>

namespace {

// One window per screen, each at its screen's full geometry (task bars included). Shown, each
// is activated and raised: a window that held the focus before would otherwise keep the keys.
QVector<QSharedPointer<Qt1>> showSaverWindows()
{
    QVector<QSharedPointer<Qt1>> windows;
    for (QScreen *screen : QGuiApplication::screens()) {
        QSharedPointer<Qt1> window(new Qt1);
        window->setScreen(screen);
        window->setGeometry(screen->geometry());
        window->showFullScreen();
        window->requestActivate();
        window->raise();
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
    Q_INIT_RESOURCE(textures);
    // One set of textures for every view of every window (see QvTextureStore).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const LaunchMode mode = LaunchMode::fromArguments(QCoreApplication::arguments(),
                                                      qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    // Every mode but the usage line shows the scene: its images are read beside the start-up.
    if (mode.getKind() != LaunchMode::Usage)
        QvTextureStore::prefetch(QStringLiteral(":/texture"));
#ifdef Q_OS_UNIX
    // Before any window: a signal that comes while they are built ends the run once it starts.
    const SignalQuitter signalQuitter;
#endif

    QVector<QSharedPointer<Qt1>> saverWindows;
    QScopedPointer<Qt2> preview;
    // Deleted after the loop: its preview writes the settings as it goes.
    QScopedPointer<QtDialogSettings> settingsDialog;
    switch (mode.getKind()) {
    case LaunchMode::Usage:
        return refuse("usage: Tellorin [/s | /c | /p <window handle> | --root | --window-id <window id>]");
    case LaunchMode::Settings:
        settingsDialog.reset(new QtDialogSettings);
        settingsDialog->show();
        break;
    case LaunchMode::Preview:
        preview.reset(new Qt2(mode.getHost()));
        preview->show();
        break;
    case LaunchMode::Saver:
        // Every mouse move counts towards the twelve that end the saver; Qt would otherwise
        // merge the moves that queue up while a frame renders.
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
        saverWindows = showSaverWindows();
        break;
    }
    return application.exec();
}
