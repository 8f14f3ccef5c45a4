/*
 * Runs X servers as child processes and learns their display numbers through a pipe: launch()
 * forks, the server writes its number to -displayfd, and the parent reads it and opens a trial
 * connection before it reports success. Plain set-ups use outer alone; nested ones start outer
 * first, because inner shows its windows there, and then serve inner. The servers write to one
 * shared log, which is quoted when a launch fails. screenRects is set once the whole set-up is
 * running.
 */
#include "harness/XServer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QVector>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const int kStartTimeoutMs = 30000; // llvmpipe servers on a loaded two-core machine start slowly
const int kStopTimeoutMs = 5000;

// Null-terminated char* views of a list of byte strings, for execvpe.
QVector<char *> pointersTo(QList<QByteArray> &strings)
{
    // The pointers lead into the strings' own buffers, so the list must outlive them and stay
    // unchanged. It is taken by non-const reference because execvpe wants writable char pointers.
    QVector<char *> pointers;
    for (QByteArray &string : strings)
        pointers.append(string.data());
    pointers.append(nullptr);
    return pointers;
}

// Copies this process's environment without its DISPLAY, then adds one only if a host is given, so
// an outer server never sees the display the tests were started under.
QList<QByteArray> environmentWithDisplay(const QString &display)
{
    QList<QByteArray> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith("DISPLAY="))
            environment.append(QByteArray(*entry));
    }
    if (!display.isEmpty())
        environment.append("DISPLAY=" + display.toLocal8Bit());
    return environment;
}

// Reads the display number that -displayfd writes once the server listens; -1 if the server
// ends or stays silent.
int readDisplayNumber(int fd)
{
    QByteArray text;
    QDeadlineTimer deadline(kStartTimeoutMs);
    // The number may arrive in pieces: "1" and then "2\n" must give 12, so only the newline ends
    // the reading.
    while (!text.contains('\n')) {
        pollfd readable{fd, POLLIN, 0};
        // The remaining time is worked out at each pass, so the limit holds for the whole wait and
        // not for each read.
        const int ready = poll(&readable, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        char buffer[32];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        // 0 is end of file: the server ended without writing a full line.
        if (count <= 0)
            return -1;
        text.append(buffer, int(count));
    }
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : -1;
}

} // namespace

XServer::XServer()
{
    // A QTemporaryFile has a descriptor only once it is open, and launch() hands that to the
    // servers.
    log.open();
}

XServer::~XServer()
{
    // The inner server is a client of the outer one, so it goes first, while its host still
    // answers.
    stop(inner);
    stop(outer);
}

bool XServer::startOneScreen(const QSize &size)
{
    const QString screen = QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
    if (!launch(outer, {"Xvfb", "-noreset", "-screen", "0", screen, "-dpi", "96",
                        "+extension", "GLX", "-nolisten", "tcp"}, QString()))
        return false;
    screenRects = {QRect(QPoint(0, 0), size)};
    return true;
}

bool XServer::start(int screens)
{
    // Any count but 2 gives one screen.
    return screens == 2 ? startTwoScreens() : startOneScreen();
}

bool XServer::startTwoScreens()
{
    // The outer server only has to hold Xephyr's two host windows.
    if (!launch(outer, {"Xvfb", "-noreset", "-screen", "0", "3200x1080x24", "-dpi", "96",
                        "+extension", "GLX", "-nolisten", "tcp"}, QString()))
        return false;
    const QString host = QStringLiteral(":%1").arg(outer.number);
    // -origin puts the second host window to the right of the first, which is why the outer screen
    // is 1920 + 1280 = 3200 wide. RANDR is off, so the screens are reported through Xinerama.
    if (!launch(inner, {"Xephyr", "-noreset", "-br", "+xinerama", "-extension", "RANDR",
                        "-dpi", "96", "-nolisten", "tcp",
                        "-screen", "1920x1080", "-origin", "1920,0", "-screen", "1280x1024"}, host))
        return false;
    screenRects = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    return true;
}

bool XServer::startScreens(const QList<QSize> &sizes)
{
    // Xephyr's host windows all go to the host's top left; Xinerama lays the screens out in a row.
    QSize host;
    QStringList command{"Xephyr", "-noreset", "-br", "+xinerama", "-extension", "RANDR", "-dpi", "96",
                        "-nolisten", "tcp"};
    QList<QRect> rects;
    for (const QSize &size : sizes) {
        // Keeps the larger of each side: 800x600 and 640x700 need a host of 800x700. The default
        // QSize is -1 by -1, so the first size replaces it.
        host = host.expandedTo(size);
        command << "-screen" << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // right() is the last column, not the one after it: an 800 wide screen at 0 ends at 799,
        // and the next starts at 800.
        rects.append(QRect(QPoint(rects.isEmpty() ? 0 : rects.constLast().right() + 1, 0), size));
    }
    const QString hostScreen = QStringLiteral("%1x%2x24").arg(host.width()).arg(host.height());
    if (!launch(outer, {"Xvfb", "-noreset", "-screen", "0", hostScreen, "-dpi", "96",
                        "+extension", "GLX", "-nolisten", "tcp"}, QString()))
        return false;
    if (!launch(inner, command, QStringLiteral(":%1").arg(outer.number)))
        return false;
    screenRects = rects;
    return true;
}

bool XServer::startResizable(const QSize &size)
{
    if (!launch(outer, {"Xvfb", "-noreset", "-screen", "0", "1600x1200x24", "-dpi", "96",
                        "+extension", "GLX", "-nolisten", "tcp"}, QString()))
        return false;
    const QString host = QStringLiteral(":%1").arg(outer.number);
    const QString screen = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    // RANDR stays on here, unlike in the Xinerama set-ups, because resizeScreen() works through
    // it.
    if (!launch(inner, {"Xephyr", "-noreset", "-br", "-resizeable", "-dpi", "96", "-nolisten", "tcp",
                        "-screen", screen}, host))
        return false;
    screenRects = {QRect(QPoint(0, 0), size)};
    return true;
}

bool XServer::resizeScreen(const QSize &size)
{
    // screens() goes on giving the size asked for at the start.
    return xrandr({"-s", QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
}

bool XServer::startOutputs(const QList<QRect> &outputs)
{
    QFile configuration(xorgFiles.filePath(QStringLiteral("xorg.conf")));
    if (!configuration.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1").arg(configuration.fileName());
        return false;
    }
    // No input devices are looked for: the tests' input comes through XTest.
    configuration.write("Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n"
                        "  Option \"DontVTSwitch\" \"true\"\nEndSection\n"
                        "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n"
                        "  VideoRam 256000\nEndSection\n"
                        "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0-1000.0\n"
                        "  VertRefresh 5.0-200.0\nEndSection\n"
                        "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n"
                        "  Monitor \"monitor\"\n  DefaultDepth 24\nEndSection\n");
    // Closing writes out what is still buffered, so Xorg finds the whole file.
    configuration.close();
    if (!launch(outer, {"Xorg", "-noreset", "-nolisten", "tcp", "-dpi", "96", "-novtswitch", "-sharevts",
                        "-config", configuration.fileName(),
                        "-logfile", xorgFiles.filePath(QStringLiteral("Xorg.log"))}, QString()))
        return false;
    // RandR sizes the screen to what the lit outputs cover.
    for (int index = 0; index < outputs.size(); ++index) {
        if (!setOutput(index, outputs.at(index))) {
            error = QStringLiteral("xrandr could not light DUMMY%1 at %2x%3+%4+%5")
                        .arg(index).arg(outputs.at(index).width()).arg(outputs.at(index).height())
                        .arg(outputs.at(index).x()).arg(outputs.at(index).y());
            // Also resets outer, so its number is no longer offered by display().
            stop(outer);
            return false;
        }
    }
    screenRects = outputs;
    return true;
}

bool XServer::setOutput(int index, const QRect &area)
{
    const QString output = QStringLiteral("DUMMY%1").arg(index);
    if (area.isEmpty())
        return xrandr({"--output", output, "--off"});
    // An area of 1024x768 at 1920,0 gives mode 1024x768 and position 1920x0. The result of
    // --addmode is not looked at; the mode switch and the query after it decide what is returned.
    const QString mode = QStringLiteral("%1x%2").arg(area.width()).arg(area.height());
    // Only the first output has the driver's modes from the start.
    xrandr({"--addmode", output, mode});
    // The driver calls an output connected once it has a mode, but RandR tells clients so only
    // after its next probe of the outputs, which a plain query makes, as a monitor plugged in
    // makes one; until then Qt would leave the output out.
    return xrandr({"--output", output, "--mode", mode, "--pos",
                   QStringLiteral("%1x%2").arg(area.x()).arg(area.y())})
           && xrandr({});
}

QString XServer::display() const
{
    // inner has a pid only in a nested set-up, where clients belong on it and not on its host.
    const Server &served = inner.pid ? inner : outer;
    return served.number < 0 ? QString() : QStringLiteral(":%1").arg(served.number);
}

QList<QRect> XServer::screens() const { return screenRects; }
QString XServer::errorString() const { return error; }

bool XServer::launch(Server &server, const QStringList &command, const QString &hostDisplay)
{
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other programs this process starts; the child lifts it
    // for the write end alone.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = QStringLiteral("cannot create a pipe for -displayfd");
        return false;
    }
    const int readEnd = pipeFds[0];
    const int writeEnd = pipeFds[1];

    // setpriv replaces itself with the server, so the forked pid is the server's own and stop()
    // can signal it directly.
    QList<QByteArray> arguments{"setpriv", "--pdeathsig", "KILL"};
    for (const QString &argument : command)
        arguments.append(argument.toLocal8Bit());
    arguments << "-displayfd" << QByteArray::number(writeEnd);
    // Built before the fork, as allocating memory in the child could deadlock on a lock another
    // thread held. Both lists must live until the exec, since argv and envp point into them.
    QList<QByteArray> environment = environmentWithDisplay(hostDisplay);
    const QVector<char *> argv = pointersTo(arguments);
    const QVector<char *> envp = pointersTo(environment);
    const int logFd = log.handle();

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int devNull = open("/dev/null", O_RDONLY);
        // Copies made by dup2 do not carry close-on-exec, so the three standard streams survive
        // the exec.
        dup2(devNull, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // Leaves the write end open in the server under the number given to -displayfd.
        fcntl(writeEnd, F_SETFD, 0);
        execvpe(argv[0], argv.data(), envp.data());
        // _exit and not exit, so the child neither runs the test's exit handlers nor flushes its
        // buffers. Its end closes the pipe, and the parent fails at once.
        _exit(127);
    }
    // While the parent held this end, a server that died would bring no end of file, and the read
    // would last until the timeout.
    close(writeEnd);
    if (pid < 0) {
        close(readEnd);
        error = QStringLiteral("cannot fork for %1").arg(command.first());
        return false;
    }
    // Recorded before the wait, so stop() can also end and reap a server that never answers.
    server.pid = pid;
    server.number = readDisplayNumber(readEnd);
    close(readEnd);
    if (server.number < 0 || !acceptsConnections(server.number)) {
        error = QStringLiteral("%1 did not start:\n%2").arg(command.join(' '), serverLog());
        stop(server);
        return false;
    }
    return true;
}

bool XServer::xrandr(const QStringList &arguments) const
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), QStringList{"-display", display()} + arguments);
    // The exit code means something only after a normal end. An xrandr that cannot be started
    // already fails in waitForFinished().
    return xrandr.waitForFinished() && xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0;
}

bool XServer::acceptsConnections(int number) const
{
    Display *connection = XOpenDisplay(QStringLiteral(":%1").arg(number).toLocal8Bit().constData());
    if (!connection)
        return false;
    XCloseDisplay(connection);
    return true;
}

void XServer::stop(Server &server)
{
    // Besides skipping a server that never ran, this keeps pid 0 from kill(), which would signal
    // the test's own process group.
    if (server.pid <= 0)
        return;
    kill(server.pid, SIGTERM);
    QDeadlineTimer deadline(kStopTimeoutMs);
    // With WNOHANG, 0 means still running; the pid, once reaped, or -1 ends the loop. After the
    // deadline comes SIGKILL, which cannot be caught, so the blocking wait returns.
    while (waitpid(server.pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            kill(server.pid, SIGKILL);
            waitpid(server.pid, nullptr, 0);
            break;
        }
        QThread::msleep(20);
    }
    // Back to pid 0 and number -1, so a second stop() does nothing.
    server = Server();
}

QString XServer::serverLog()
{
    // The servers write through copies of this descriptor and share its offset; reading to the end
    // leaves it where later output belongs.
    log.seek(0);
    return QString::fromLocal8Bit(log.readAll());
}
