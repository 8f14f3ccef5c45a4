/*
 * Copies a ready-made Wine prefix into a temporary folder and runs Windows programs in that copy.
 * The constructor does the work that can fail and leaves the reason in error; isValid() only asks
 * whether error is empty, so a test checks it before anything else. environment() ties programs to
 * the copy: start() and run() hand it over whole, while prepare() passes single variables to a
 * SaverProcess, which starts its program later.
 */
#include "harness/WinePrefix.h"

#include "harness/SaverProcess.h"

#include <QDir>
#include <QProcess>

namespace {
const int kCopyTimeoutMs = 120000;
const int kRunTimeoutMs = 60000;
const QString kWine = QStringLiteral("wine");
} // namespace

WinePrefix::WinePrefix(const QString &displayName)
    : display(displayName)
{
    if (!directory.isValid()) {
        error = QStringLiteral("no temporary folder: %1").arg(directory.errorString());
        return;
    }
    const QString source = QStringLiteral(TELLORIN_WINE_PREFIX);
    // Wine keeps a prefix's registry in system.reg, so a folder without it is no finished prefix.
    if (!QFileInfo::exists(source + QStringLiteral("/system.reg"))) {
        error = QStringLiteral("no Wine prefix at %1 (the suite's wine_prefix test makes it)").arg(source);
        return;
    }
    QProcess copy;
    copy.setProcessChannelMode(QProcess::MergedChannels);
    // The "/." copies what is in source, hidden files included, straight into the existing folder,
    // not into a subfolder of it. -a keeps links as links, among them the drive letters in
    // dosdevices.
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), source + QStringLiteral("/."), path()});
    if (!copy.waitForFinished(kCopyTimeoutMs) || copy.exitCode() != 0)
        error = QStringLiteral("cannot copy the Wine prefix: %1").arg(QString::fromLocal8Bit(copy.readAll()));
}

// Wine keeps a server per prefix running for a while after its last program; this one goes now.
WinePrefix::~WinePrefix()
{
    if (!isValid())
        return;
    QProcess server;
    // WINEPREFIX tells wineserver which server to end, so those of other prefixes keep running.
    server.setProcessEnvironment(environment());
    server.start(QStringLiteral("wineserver"), {QStringLiteral("--kill")});
    // The folder is removed after this body, when the members go; waiting first keeps the server
    // from writing into it meanwhile.
    server.waitForFinished(kRunTimeoutMs);
}

bool WinePrefix::isValid() const { return error.isEmpty(); }
QString WinePrefix::errorString() const { return error; }
QString WinePrefix::path() const { return directory.path(); }

QProcessEnvironment WinePrefix::environment() const
{
    QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
    values.insert(QStringLiteral("DISPLAY"), display);
    values.insert(QStringLiteral("WINEPREFIX"), path());
    values.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // Debian has neither Mono nor Gecko: without this Wine offers to download them.
    values.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    return values;
}

void WinePrefix::prepare(SaverProcess &saver, const QStringList &disabled) const
{
    const QProcessEnvironment values = environment();
    for (const char *name : {"WINEPREFIX", "WINEDEBUG"})
        saver.setEnvironmentValue(name, values.value(name));
    // "a,b=" disables a and b.
    const QString overrides = values.value(QStringLiteral("WINEDLLOVERRIDES"));
    // The names share one closing "=", so further ones have to go in front: {"d3d9"} gives
    // "d3d9,mscoree,mshtml=".
    saver.setEnvironmentValue(QStringLiteral("WINEDLLOVERRIDES"),
                              disabled.isEmpty() ? overrides : disabled.join(QLatin1Char(',')) + QLatin1Char(',') + overrides);
    // The harness points Linux programs at Qt's xcb plugin; a Windows Qt has only its own.
    saver.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    saver.setLauncher(kWine);
}

void WinePrefix::start(QProcess &process, const QString &program, const QStringList &arguments) const
{
    // QProcess takes the environment over when it starts, so this comes first; it replaces
    // whatever the caller had set on process.
    process.setProcessEnvironment(environment());
    process.start(kWine, QStringList{program} + arguments);
}

QByteArray WinePrefix::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    start(process, program, arguments);
    // This is false both when wine cannot be started and after a timeout; in the latter case
    // QProcess's destructor kills it. A program that succeeds without printing also gives an empty
    // array.
    if (!process.waitForFinished(kRunTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// Wine names the profile after the Unix user who runs it.
QString WinePrefix::userFolder(const QString &relative) const
{
    const QDir users(path() + QStringLiteral("/drive_c/users"));
    for (const QString &user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The first folder other than Public is taken for the user's. The path is only put
        // together, so relative need not exist there yet.
        if (user != QLatin1String("Public"))
            return users.filePath(user + QLatin1Char('/') + relative);
    }
    return QString();
}

QString WinePrefix::windowsPath(const QString &hostPath)
{
    // /tmp/a.ini becomes Z:\tmp\a.ini. hostPath has to be absolute: without the leading slash,
    // Windows reads the result relative to the drive's current folder. replace() changes its
    // string in place, hence the copy.
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString windowsProgram(const QString &name)
{
    return QStringLiteral(TELLORIN_WINDOWS_BUILD_DIR) + QLatin1Char('/') + name;
}
