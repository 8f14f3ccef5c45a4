/*
 * Runs sway and its clients as child processes that share one temporary runtime folder. start()
 * prepares the folder and the configuration, launches sway, polls until both outputs stand where
 * outputs() says, and then leaves a wtype running as the keyboard. From then on each client gets
 * its environment from clientEnvironment(), which looks up sway's sockets in the folder anew, so
 * start() has to succeed before the other calls are of use. Tools that do one thing go through
 * run(), which waits for them; lasting clients go through startClient() and are kept in clients
 * until the destructor stops them.
 */
#include "harness/SwaySession.h"

#include "harness/SaverProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const int kStartTimeoutMs = 30000; // sway drawing in software on a loaded two-core machine
const int kRunTimeoutMs = 30000;   // a client that does one thing: a screenshot, a key, a query
const int kStopTimeoutMs = 5000;
const int kKeyboardHeldMs = 24 * 3600 * 1000; // longer than any test
// This has to agree with the modes and positions in kConfig: outputs() is worked out from it and
// outputsUp() compares sway's answer with that. Changing only one of them makes start() time out.
const QSize kOutputSize(1280, 720);

// The outputs side by side, no bar (sway has one only where its configuration asks), no
// borders around windows, no XWayland to start.
const char kConfig[] = "xwayland disable\n"
                       "default_border none\n"
                       "output HEADLESS-1 mode 1280x720 position 0 0\n"
                       "output HEADLESS-2 mode 1280x720 position 1280 0\n";

QStringList asNobody(const QString &program, const QStringList &arguments)
{
    // setpriv replaces itself with program, so the QProcess's pid, signals and exit code are
    // program's own. Changing the user takes root, so the test itself has to run as root.
    return QStringList{"--pdeathsig", "KILL", "--reuid=nobody", "--regid=nogroup", "--clear-groups", program}
        + arguments;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // A polite request first, then a kill after five seconds. Waiting after the kill as well means
    // the process is gone before its QProcess is destroyed.
    process.terminate();
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
    }
}

QRect rectOf(const QJsonObject &object)
{
    // A missing field reads as 0, so an object without a rectangle gives an empty one at the
    // origin.
    return QRect(object.value("x").toInt(), object.value("y").toInt(), object.value("width").toInt(),
                 object.value("height").toInt());
}

void collectViews(const QJsonObject &node, qint64 pid, QList<SwaySession::View> &views)
{
    // A node without a pid, such as a workspace, reads as 0 here, so pid has to be that of a real
    // process.
    if (node.value("pid").toVariant().toLongLong() == pid)
        views.append({rectOf(node.value("rect").toObject()), node.value("fullscreen_mode").toInt() != 0});
    // Tiled and floating children hang under separate keys, and a window can sit at any depth, so
    // both lists are followed down; a node comes before its children in views.
    for (const char *children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue &child : node.value(children).toArray())
            collectViews(child.toObject(), pid, views);
    }
}
} // namespace

SwaySession::SwaySession()
{
    // sway logs to standard error; merged, that text is what start() puts into errorString().
    sway.setProcessChannelMode(QProcess::MergedChannels);
}

SwaySession::~SwaySession()
{
    // Clients go first, while their compositor still answers, and sway after them. The runtime
    // folder is a member, so it is removed only after this body has run.
    for (const QSharedPointer<QProcess> &client : clients)
        stop(*client);
    stop(sway);
}

bool SwaySession::start()
{
    const passwd *user = getpwnam("nobody");
    const group *users = getgrnam("nogroup");
    QFile config(runtime.filePath(QStringLiteral("config")));
    // Each condition relies on those before it: chown() reads user and users only once both are
    // known to be found. The folder must belong to nobody, or sway could not create its sockets in
    // a folder of mode 0700. sizeof counts the text's closing zero, which is not written, hence
    // the - 1.
    if (!runtime.isValid() || !user || !users || chown(QFile::encodeName(runtime.path()).constData(),
                                                        user->pw_uid, users->gr_gid) != 0
        || chmod(QFile::encodeName(runtime.path()).constData(), S_IRWXU) != 0
        || !config.open(QIODevice::WriteOnly) || config.write(kConfig) != qint64(sizeof kConfig - 1)) {
        error = QStringLiteral("no runtime folder for nobody:nogroup");
        return false;
    }
    // Closing flushes the text to disk; sway reads the file by name and could otherwise find it
    // empty.
    config.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The displays of a surrounding desktop are dropped, so that nothing in this session can end
    // up on them.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QStringLiteral("2"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    // wlroots otherwise refuses to start when it finds no input devices, as on a machine without
    // any.
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    sway.setProcessEnvironment(environment);
    sway.start(QStringLiteral("setpriv"), asNobody(QStringLiteral("sway"), {"-c", config.fileName()}));
    // The wait also ends when sway exits, which saves the rest of the 30 seconds after an early
    // failure. That is why outputsUp() is asked once more: the wait's own result does not tell the
    // two endings apart.
    if (!sway.waitForStarted(kStartTimeoutMs)
        || !QTest::qWaitFor([this] { return sway.state() != QProcess::Running || outputsUp(); }, kStartTimeoutMs)
        || !outputsUp()) {
        error = QStringLiteral("sway did not start:\n%1").arg(QString::fromLocal8Bit(sway.readAll()));
        return false;
    }
    // A keyboard for the whole session, as a machine has one: a client binds its keyboard when the
    // seat gets one, and wtype's own, there only while it types, would be gone before that.
    if (!startClient(QStringLiteral("wtype"), {"-s", QString::number(kKeyboardHeldMs)})) {
        error = QStringLiteral("no keyboard for the session");
        return false;
    }
    return true;
}

QString SwaySession::errorString() const { return error; }

QList<QRect> SwaySession::outputs() const
{
    // The second output starts where the first ends, at x = 1280, so a pixel of it has the same
    // coordinates in the image from grab().
    return {QRect(QPoint(0, 0), kOutputSize), QRect(QPoint(kOutputSize.width(), 0), kOutputSize)};
}

void SwaySession::prepare(SaverProcess &saver) const
{
    // The runtime folder is open to nobody alone, so a saver under another ordinary user could not
    // reach the socket.
    saver.setUnprivileged(true);
    // The socket's name is looked up at this moment, so prepare() belongs after a successful
    // start(); earlier, WAYLAND_DISPLAY would be empty.
    const QProcessEnvironment environment = clientEnvironment();
    for (const char *name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"})
        saver.setEnvironmentValue(QString::fromLatin1(name), environment.value(QString::fromLatin1(name)));
    saver.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
}

QProcess *SwaySession::startClient(const QString &program, const QStringList &arguments,
                                   const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = clientEnvironment();
    for (const QString &name : extra.keys()) {
        if (extra.value(name).isEmpty())
            environment.remove(name);
        else
            environment.insert(name, extra.value(name));
    }
    const QSharedPointer<QProcess> client(new QProcess);
    client->setProcessEnvironment(environment);
    client->setProcessChannelMode(QProcess::MergedChannels);
    client->start(QStringLiteral("setpriv"), asNobody(program, arguments));
    // This waits for setpriv to start, not for program to be ready. On failure the shared pointer
    // deletes the process on return.
    if (!client->waitForStarted(kStartTimeoutMs))
        return nullptr;
    clients.append(client);
    // clients keeps ownership: the caller may use the pointer while the session lives, but must
    // not delete it.
    return client.data();
}

QImage SwaySession::grab() const
{
    bool ok = false;
    // The final "-" sends the picture to standard output, so no file is needed. Both outputs come
    // as one image of 2560x720.
    const QByteArray png = run(QStringLiteral("grim"), {"-t", "png", "-"}, &ok);
    return ok ? QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32) : QImage();
}

bool SwaySession::pressKey(const QString &name) const
{
    bool ok = false;
    run(QStringLiteral("wtype"), {"-k", name}, &ok);
    return ok;
}

QJsonObject SwaySession::tree() const
{
    bool ok = false;
    const QByteArray json = run(QStringLiteral("swaymsg"), {"-r", "-t", "get_tree"}, &ok);
    return ok ? QJsonDocument::fromJson(json).object() : QJsonObject();
}

QList<SwaySession::View> SwaySession::viewsOf(qint64 pid) const
{
    QList<View> views;
    collectViews(tree(), pid, views);
    return views;
}

// The session's display and sway's socket, in the runtime folder made for them.
QProcessEnvironment SwaySession::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // WAYLAND_DISPLAY is a name that clients look for inside XDG_RUNTIME_DIR, while SWAYSOCK takes
    // a whole path.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socketNamed(QStringLiteral("wayland-*")));
    environment.insert(QStringLiteral("SWAYSOCK"), runtime.filePath(socketNamed(QStringLiteral("sway-ipc.*"))));
    return environment;
}

QByteArray SwaySession::run(const QString &program, const QStringList &arguments, bool *ok) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment());
    // Standard error stays apart here, unlike in startClient(): a warning mixed into the output
    // would spoil the PNG or JSON.
    process.start(QStringLiteral("setpriv"), asNobody(program, arguments));
    *ok = process.waitForFinished(kRunTimeoutMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    // This matters after a timeout, when the tool still runs; on one that has already ended,
    // kill() does nothing. Callers go by ok, as what is returned may then be cut short.
    if (!*ok)
        process.kill();
    return process.readAllStandardOutput();
}

// Both outputs active where the configuration puts them.
bool SwaySession::outputsUp() const
{
    // While sway has no socket yet, this answers at once and spares each round of the wait in
    // start() a useless swaymsg.
    if (socketNamed(QStringLiteral("sway-ipc.*")).isEmpty())
        return false;
    bool ok = false;
    const QJsonArray list = QJsonDocument::fromJson(run(QStringLiteral("swaymsg"), {"-r", "-t", "get_outputs"}, &ok)).array();
    QList<QRect> active;
    for (const QJsonValue &output : list) {
        if (output.toObject().value("active").toBool())
            active.append(rectOf(output.toObject().value("rect").toObject()));
    }
    // outputs() lists from the left, and list equality depends on order, so sway's answer is
    // sorted by x before the comparison.
    std::sort(active.begin(), active.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    return ok && active == outputs();
}

// A socket of the runtime folder, its lock file left out; empty while there is none.
QString SwaySession::socketNamed(const QString &pattern) const
{
    // On Unix, sockets are listed only under QDir::System; a filter for plain files would pass
    // them over.
    for (const QString &name : QDir(runtime.path()).entryList({pattern}, QDir::System)) {
        if (!name.endsWith(QLatin1String(".lock")))
            return name;
    }
    return QString();
}
