#include "app/LaunchMode.h"
#include "app/ProgramEnd.h"
#include "app/Qt2.h"
#include "app/SaverScreens.h"
#include "app/StartMessages.h"
#include "platform/Platform.h"
#include "platform/SaverLayerShell.h"
#include "platform/SignalQuitter.h"
#include "render/QtSolar.h"
#include "settings/QtDialogSettings.h"
#include "settings/SettingsStore.h"
#ifndef Q_OS_WIN
#include "platform/desktop/XScreenSaverList.h"
#endif

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScopedPointer>
#include <cstdio>
#include <cstdlib>

namespace {

const char kUsage[] = "usage: Tellorin [/s | /c | /p <window handle> | --root | --window-id <window id>]";

// The command line as main() gets it: the mode is chosen before any application object
// exists, so that the help and the version need no display.
QStringList commandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString helpText()
{
    return QStringLiteral(
               "%1\n"
               "\n"
               "  /s                  the saver, full screen on every screen, until a key, a click\n"
               "                      or a sustained mouse move\n"
               "  /c                  the settings dialog, with its live preview; anything after\n"
               "                      the c is left aside (/c:<owner window>)\n"
               "  /p <handle>, /p:<handle>\n"
               "                      a live preview inside the window with that handle, until\n"
               "                      the window is hidden (Windows' display settings): decimal,\n"
               "                      or on X11 also 0x and hex, as xwininfo prints window ids\n"
               "  --root              as XScreenSaver's daemon starts it: in the window named by\n"
               "                      $XSCREENSAVER_WINDOW\n"
               "  --window-id <id>    a live preview inside that window (0x and hex, or decimal)\n"
               "  after --root or --window-id, settings for that run only, over the file's:\n"
               "  --info, --no-info   the featured planet's data panel\n"
               "  --close-up, --no-close-up\n"
               "                      the close-up of the featured planet\n"
               "  --orbits, --no-orbits\n"
               "                      the orbit lines, the featured planet's highlighted\n"
               "  --random, --no-random\n"
               "                      the next planet at random, or in turn\n"
               "  --clock, --no-clock the date and time\n"
               "  --title, --no-title the title\n"
               "  --interval <seconds>\n"
               "                      the time between two planets (1 at the least)\n"
#ifndef Q_OS_WIN
               "  --xscreensaver-add [--select]\n"
               "                      adds Tellorin first to XScreenSaver's list of hacks in\n"
               "                      ~/.xscreensaver, made from XScreenSaver's defaults if there\n"
               "                      is none, the old file kept as ~/.xscreensaver.tellorin.bak;\n"
               "                      --select also makes it the one hack XScreenSaver runs\n"
               "  --xscreensaver-remove\n"
               "                      takes Tellorin out of that list again\n"
#endif
               "  no argument         the settings dialog\n"
               "  --help, -h, /?      this text\n"
               "  --version           the version\n"
               "\n"
               "/s, /c and /p take either letter case and a dash for the slash: -s, /S, -P 1234.\n"
               "\n"
               "The settings are kept in Tellorin.ini beside the program, or in a per-user copy\n"
               "where that folder cannot be written; here: %2\n")
        .arg(QLatin1String(kUsage), QDir::toNativeSeparators(SettingsStore::savePath()));
}

QString informationText(LaunchMode::Kind kind)
{
    return kind == LaunchMode::Help ? helpText() : QStringLiteral("Tellorin " TELLORIN_VERSION "\n");
}

// For a program without standard output or error (Windows' has no console), the text it would
// write there.
void showInMessageBox(int argc, char *argv[], QMessageBox::Icon icon, const QString &text)
{
    QApplication application(argc, argv);
    QMessageBox box(icon, QStringLiteral("Tellorin"), QStringLiteral("<pre>%1</pre>").arg(text.toHtmlEscaped()));
    box.exec();
}

// Help and version go to standard output, or in a message box.
int inform(int argc, char *argv[], LaunchMode::Kind kind)
{
    if (Platform::hasStandardOutput()) {
        QCoreApplication application(argc, argv);
        std::fputs(informationText(kind).toLocal8Bit().constData(), stdout);
        return 0;
    }
    showInMessageBox(argc, argv, QMessageBox::Information, informationText(kind));
    return 0;
}

// A command line the program does not know: the usage, on standard error or in a message box.
int refuse(int argc, char *argv[])
{
    if (Platform::hasStandardOutput())
        std::fprintf(stderr, "%s\n", kUsage);
    else
        showInMessageBox(argc, argv, QMessageBox::Warning,
                         QStringLiteral("%1\n\nTellorin /? tells what each does.").arg(QLatin1String(kUsage)));
    return 2;
}

// A run that ends before any view was built still leaves a settings file where there was none,
// as every run does.
int endWithoutViews()
{
    SettingsStore::load();
    return 0;
}

// A preview for a window that is not there builds nothing: one line, and an end as at any other.
// The handle is named as it was given, which is what the user can look for.
int refuseHost(int argc, char *argv[], const LaunchMode &mode)
{
    QCoreApplication application(argc, argv);
    std::fprintf(stderr, "Tellorin: no window %s to draw the preview in\n", qPrintable(mode.getHostText()));
    return endWithoutViews();
}

#ifndef Q_OS_WIN
// The user's file and XScreenSaver's defaults are all there is to it: no display either. What was
// done goes to standard output; why it could not be, to standard error.
int changeXScreenSaverList(int argc, char *argv[], LaunchMode::Kind kind)
{
    QCoreApplication application(argc, argv);
    XScreenSaverList list(QDir::homePath());
    const bool done = kind == LaunchMode::XScreenSaverRemove ? list.remove()
                                                             : list.add(kind == LaunchMode::XScreenSaverSelect);
    std::fprintf(done ? stdout : stderr, "%s\n", qPrintable(list.report()));
    return done ? 0 : 1;
}
#endif

// A saver or a preview, a saver daemon's hack among them, has nothing left to do once its loop
// has returned: neither changes a setting, the system's saver was handed back as the end was asked
// for, and the saver's windows have left the screen. Freeing the OpenGL objects is worse than
// useless there. A daemon destroys its window as it stops the hack, and the preview's windows go
// with it; made current on a window that no longer exists, Mesa's software driver reads a size
// the server never sent and clears buffers of that size, which held the end up by seconds, once
// by over half a minute. The daemons run their hacks at nice 10: beside busy programs a hack gets
// a tenth of a core or less, and even the rest of the toolkit's and the driver's teardown took
// most of a second while the daemon may already be starting the next hack. And a saver on
// several screens freed each view's context and textures in turn, tens of milliseconds a screen
// before the process was gone. The system frees it all with the process.
[[noreturn]] void endProcess(int code)
{
    std::_Exit(code);
}

// Only what the user confirmed, and only a change: the file may hold what another copy of the
// program saved since this one read it.
void saveConfirmed(const SettingsStore::Values &read, const SettingsStore::Values &confirmed)
{
    if (confirmed != read)
        SettingsStore::save(confirmed);
}

} // namespace

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(textures);
    // Names the per-user settings folder, whatever the program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("Tellorin"));
    const LaunchMode mode = LaunchMode::fromArguments(commandLine(argc, argv),
                                                      qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    // What needs no window needs no display either.
    switch (mode.getKind()) {
    case LaunchMode::Usage:
        return refuse(argc, argv);
    case LaunchMode::Help:
    case LaunchMode::Version:
        return inform(argc, argv, mode.getKind());
#ifndef Q_OS_WIN
    case LaunchMode::XScreenSaverAdd:
    case LaunchMode::XScreenSaverSelect:
    case LaunchMode::XScreenSaverRemove:
        return changeXScreenSaverList(argc, argv, mode.getKind());
#endif
    default:
        break;
    }
    // First of all: a signal that comes while the program starts ends it as soon as it can.
    SignalQuitter signalQuitter;
    if (mode.getKind() == LaunchMode::Preview && Platform::namesNoWindow(mode.getHost()))
        return refuseHost(argc, argv, mode);

    // One set of textures for every view of every window (see QvTextureStore).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (mode.getKind() == LaunchMode::Saver)
        SaverLayerShell::request();
    QScopedPointer<StartMessages> startMessages(new StartMessages);
    QApplication application(argc, argv);
    startMessages.reset();
    signalQuitter.listen();
    QObject::connect(&signalQuitter, &SignalQuitter::signalled, [] { ProgramEnd::request(); });
    // A signal that came while the program started ends it before any window is built.
    if (signalQuitter.hasSignalled())
        return endWithoutViews();
    // Read once: every window of this run shows the same settings, with what a hack's line sets
    // over them.
    const SettingsStore::Values settings = mode.appliedTo(SettingsStore::load());
    // Every mode from here shows the scene. Without OpenGL its windows stay black.
    if (!QtSolar::hasOpenGL())
        std::fputs("Tellorin: OpenGL could not be started: no OpenGL context can be made with this "
                   "system's driver; the windows stay black\n",
                   stderr);

    QScopedPointer<SaverScreens> saverScreens;
    QScopedPointer<Qt2> preview;
    QScopedPointer<QtDialogSettings> settingsDialog;
    switch (mode.getKind()) {
    case LaunchMode::Settings:
        settingsDialog.reset(new QtDialogSettings(settings));
        QObject::connect(settingsDialog.data(), &QDialog::accepted, [&settings, &settingsDialog] {
            saveConfirmed(settings, settingsDialog->getSettings());
        });
        QObject::connect(settingsDialog.data(), &QDialog::finished, [] { ProgramEnd::request(); });
        settingsDialog->show();
        break;
    case LaunchMode::Preview:
        preview.reset(new Qt2(settings, mode.getHost(), mode.getFollowHost()));
        // The daemon that stopped it waits for it to go, and at nice 10 beside busy programs a
        // single frame (the first use of a drawing state compiles a shader) takes seconds: a
        // signal ends the preview at once, from a thread of its own.
        signalQuitter.endAtOnce([] { endProcess(0); });
        preview->show();
        break;
    case LaunchMode::Saver:
        // Every mouse move counts towards those that end the saver (Qt1::mouseMovesTolerated);
        // Qt would otherwise merge the moves that queue up while a frame renders.
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
        saverScreens.reset(new SaverScreens(settings));
        break;
    default:
        break;
    }
    const int code = application.exec();
    if (preview || saverScreens)
        endProcess(code);
    return code;
}
