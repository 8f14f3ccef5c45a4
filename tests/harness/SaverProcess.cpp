/*
 * Runs a program under setpriv in a folder of its own and watches it through QProcess and /proc.
 * The setters only record choices, which start() turns into one command line and environment after
 * copying the program. While it runs, its output gathers in two buffers that the reading methods
 * top up, and the waiting methods poll its state. uncleanEnd() then judges the finished run from
 * its exit, its settings file and what it wrote to standard error.
 */
#include "harness/SaverProcess.h"

#include <QRegularExpression>

#include <algorithm>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace {
const int kStartTimeoutMs = 10000;
const int kTerminateTimeoutMs = 5000;
const int kRepeatMs = 500;
const QString kSettingsName = QStringLiteral("Tellorin.ini");
} // namespace

SaverProcess::SaverProcess(const QString &display, const QString &binary)
    : sourceBinary(binary.isEmpty() ? QStringLiteral(TELLORIN_BINARY) : binary)
    , environment(QProcessEnvironment::systemEnvironment())
{
    environment.insert(QStringLiteral("DISPLAY"), display);
    // The environment is inherited from the test, so this keeps Qt on the X server above even in a
    // Wayland session; setEnvironmentValue() can still replace it.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
}

SaverProcess::~SaverProcess()
{
    // This runs before the members are destroyed, so the program has been stopped by the time
    // directory removes the temporary folder.
    if (!isRunning())
        return;
    process.terminate();
    if (!process.waitForFinished(kTerminateTimeoutMs)) {
        process.kill();
        process.waitForFinished(kTerminateTimeoutMs);
    }
}

void SaverProcess::setEnvironmentValue(const QString &name, const QString &value)
{
    environment.insert(name, value);
}

void SaverProcess::setUnprivileged(bool value)
{
    unprivileged = value;
}

bool SaverProcess::setFolderImmutable(bool immutable)
{
    // An immutable folder cannot be deleted either, so lift this before the object goes. execute()
    // returns a negative number when chattr cannot be run, which counts as refused too.
    return QProcess::execute(QStringLiteral("chattr"),
                             {immutable ? QStringLiteral("+i") : QStringLiteral("-i"), folder()})
        == 0;
}

void SaverProcess::openToEveryone(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

void SaverProcess::setLauncher(const QString &program, const QStringList &arguments)
{
    launcher = QStringList{program} + arguments;
}

void SaverProcess::runInPlace()
{
    inPlace = true;
}

void SaverProcess::runAs(const QString &path)
{
    spelling = path;
}

bool SaverProcess::start(const QStringList &arguments)
{
    if (!directory.isValid()) {
        error = QStringLiteral("no temporary folder: %1").arg(directory.errorString());
        return false;
    }
    if (!copyProgram())
        return false;

    // The kernel then kills the program if the test dies without reaching the destructor.
    QStringList command{QStringLiteral("--pdeathsig"), QStringLiteral("KILL")};
    // A copy, so that what is removed below for an unprivileged run does not carry over to later
    // ones.
    QProcessEnvironment runEnvironment = environment;
    if (unprivileged) {
        command << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup")
                << QStringLiteral("--clear-groups");
        // root's runtime folder is not nobody's, and Qt falls back to one of its own; a Wayland
        // session's, which the test gave, is.
        const QString runtime = QStringLiteral("XDG_RUNTIME_DIR");
        if (runEnvironment.value(runtime) == qEnvironmentVariable("XDG_RUNTIME_DIR"))
            runEnvironment.remove(runtime);
        // QTemporaryDir makes its folder for the owner alone, and nobody has to enter it and write
        // the settings there.
        openToEveryone(folder());
    }
    // setpriv's options come first, then the launcher, which gets the program as its argument:
    // "setpriv --pdeathsig KILL wine <program> /s".
    command << launcher << (spelling.isEmpty() ? programPath() : spelling) << arguments;

    // Output of an earlier run would otherwise count against this one in uncleanEnd().
    output.clear();
    errors.clear();
    process.setProcessEnvironment(runEnvironment);
    process.setWorkingDirectory(folder());
    process.start(QStringLiteral("setpriv"), command);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        error = QStringLiteral("cannot start %1: %2").arg(programPath(), process.errorString());
        return false;
    }
    return true;
}

// setpriv replaces itself with the command it is given, so its process id becomes the program's
// own, or the launcher's where one is set.
qint64 SaverProcess::pid() const { return process.processId(); }

double SaverProcess::cpuShareOver(int milliseconds) const
{
    const double before = cpuSeconds();
    QTest::qWait(milliseconds);
    // 0.25 s of processor time over 500 ms is 0.25 * 1000 / 500 = 0.5 of a core. The program must
    // live through the wait, as the -1 of an ended one is no time.
    return (cpuSeconds() - before) * 1000.0 / milliseconds;
}

double SaverProcess::cpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1.0;
    // The command name may hold spaces and brackets: the fields start after its last ')'.
    const QByteArray line = stat.readAll();
    // Skipping ") " makes the third field of the line index 0, so fields 14 and 15 are at 11 and
    // 12. With 100 ticks a second, 150 and 50 ticks make 2.0 s.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the line, utime and stime, in clock ticks.
    if (fields.size() < 13)
        return -1.0;
    return double(fields.at(11).toULongLong() + fields.at(12).toULongLong()) / double(sysconf(_SC_CLK_TCK));
}

bool SaverProcess::catchesSignal(int signal) const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray key = "SigCgt:";
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A mask in hexadecimal, signal n at bit n - 1.
        if (line.startsWith(key))
            return (line.mid(key.size()).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
    }
    return false;
}
QString SaverProcess::folder() const
{
    return inPlace ? QFileInfo(sourceBinary).absolutePath() : directory.path();
}
QString SaverProcess::programPath() const
{
    return QDir(folder()).filePath(QFileInfo(sourceBinary).fileName());
}
QString SaverProcess::settingsPath() const { return QDir(folder()).filePath(kSettingsName); }

QByteArray SaverProcess::standardOutput()
{
    collectOutput();
    return output;
}

QByteArray SaverProcess::standardError()
{
    collectOutput();
    return errors;
}

QStringList SaverProcess::programErrorLines()
{
    static const QRegularExpression machine(
        QStringLiteral("^(QStandardPaths:|libGL error:|[0-9a-f]{4}:(err|fixme|warn):)"));
    QStringList lines;
    const QStringList all = QString::fromLocal8Bit(standardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A Windows program under Wine ends its lines with \r\n.
    for (const QString &line : all) {
        if (!machine.match(line).hasMatch())
            lines << line.trimmed();
    }
    return lines;
}

QString SaverProcess::uncleanEnd(const QStringList &expected)
{
    // The order matters: the exit status means nothing while the program runs, and the exit code
    // nothing after a crash.
    if (isRunning())
        return QStringLiteral("still running");
    if (exitStatus() != QProcess::NormalExit)
        return QStringLiteral("crashed: ") + QString::fromLocal8Bit(standardError());
    if (exitCode() != 0)
        return QStringLiteral("status %1: %2").arg(exitCode()).arg(QString::fromLocal8Bit(standardError()));
    if (!QFile::exists(settingsPath()))
        return QStringLiteral("no settings file");
    QStringList said = programErrorLines();
    said.erase(std::remove_if(said.begin(), said.end(),
                              [&expected](const QString &line) {
                                  // With expected empty, any_of() is false for each line, so none
                                  // is dropped.
                                  return std::any_of(expected.cbegin(), expected.cend(), [&line](const QString &start) {
                                      return line.startsWith(start);
                                  });
                              }),
               said.end());
    return said.isEmpty() ? QString() : QStringLiteral("said: ") + said.join(QLatin1Char('|'));
}

bool SaverProcess::waitForExit(int timeoutMs)
{
    if (isRunning())
        process.waitForFinished(timeoutMs);
    // Collected after a timeout as well, so the output so far is there to explain it.
    collectOutput();
    return !isRunning();
}

bool SaverProcess::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // The wait also ends when the program does, so condition is asked once more to tell which it
    // was; it must still hold then and bear being called repeatedly.
    return QTest::qWaitFor([&] { return condition() || !isRunning(); }, timeoutMs) && condition();
}

bool SaverProcess::repeatUntilExit(const std::function<void()> &input, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (isRunning() && !deadline.hasExpired()) {
        input();
        // Serves as the pause between two inputs, and returns early if the program ends.
        waitForExit(kRepeatMs);
    }
    return waitForExit(0);
}

bool SaverProcess::isRunning() const { return process.state() != QProcess::NotRunning; }
int SaverProcess::exitCode() const { return process.exitCode(); }
QProcess::ExitStatus SaverProcess::exitStatus() const { return process.exitStatus(); }
QString SaverProcess::errorString() const { return error; }

bool SaverProcess::copyProgram()
{
    // A copy from an earlier start() is kept, as QFile::copy() does not overwrite a file.
    if (inPlace || QFileInfo::exists(programPath()))
        return true;
    if (!copyExecutable(sourceBinary, programPath())) {
        error = QStringLiteral("cannot copy %1 to %2").arg(sourceBinary, folder());
        return false;
    }
    return true;
}

QString SaverProcess::copyForOthers(const QString &folder)
{
    const QString program = QDir(folder).filePath(QFileInfo(QStringLiteral(TELLORIN_BINARY)).fileName());
    // This fails if folder already holds a file of that name.
    if (!copyExecutable(QStringLiteral(TELLORIN_BINARY), program))
        return QString();
    openToEveryone(folder);
    return program;
}

bool SaverProcess::copyExecutable(const QString &from, const QString &to)
{
    // The permissions are set outright rather than left as the source has them, so that another
    // user can run the copy.
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

void SaverProcess::collectOutput()
{
    // Reading empties QProcess's own buffers, so the pieces are appended here to keep the whole
    // output.
    output += process.readAllStandardOutput();
    errors += process.readAllStandardError();
}
