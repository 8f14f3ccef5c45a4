#ifndef SAVERPROCESS_H
#define SAVERPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// The real Tellorin binary, run from a copy in a fresh temporary folder: the program keeps its
// settings file beside itself (QCoreApplication::applicationDirPath), so every run starts
// without settings and writes them where the test can read them. A symlink would not do: the
// program would resolve it and find its folder in the build tree.
// The process is started under `setpriv --pdeathsig KILL` and is terminated (then killed) by
// the destructor if it still runs.
//
//     SaverProcess saver(server.display());
//     QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
//     QVERIFY(display.waitForWindows(saver.pid(), 1, 10000));
class SaverProcess
{
public:
    // display: the X server to run on, ":N". binary: the program to copy, the built one by default.
    explicit SaverProcess(const QString &display, const QString &binary = QString());
    ~SaverProcess();
    SaverProcess(const SaverProcess &) = delete;
    SaverProcess &operator=(const SaverProcess &) = delete;

    // Adds or replaces a variable of the program's environment; call before start().
    void setEnvironmentValue(const QString &name, const QString &value);
    // Runs the program as nobody:nogroup without supplementary groups, the folder opened to
    // it, like an ordinary user's run; call before start().
    void setUnprivileged(bool unprivileged);
    // Makes the program's folder immutable (chattr +i) or lifts that: not even root may then
    // add a file to it, as a user may not to a folder of the system. False if refused.
    bool setFolderImmutable(bool immutable);
    // Opens a folder to every user (rwx for all), for a program run as an unprivileged user.
    static void openToEveryone(const QString &path);
    // The built program copied into folder, which is opened to every user, for a program that
    // another starts as an unprivileged user (a saver daemon, swayidle): the copy's path, empty if
    // it could not be made. The program keeps its settings beside the file it runs from.
    static QString copyForOthers(const QString &folder);
    // Runs the program through launcher and its arguments (wine, for a Windows program), before
    // the program's own; call before start().
    void setLauncher(const QString &launcher, const QStringList &arguments = QStringList());
    // Runs the binary where it is instead of a copy, as an installer put it there: folder() and
    // settingsPath() are then its own folder's. Call before start().
    void runInPlace();
    // Starts the program by another path to the same file, as Windows may name it (its 8.3
    // short name, another case); call before start().
    void runAs(const QString &path);

    // Copies the binary and starts it with the arguments; true once the process runs. May be
    // called again after the program ended: the next run finds the same folder and settings.
    bool start(const QStringList &arguments);

    qint64 pid() const;
    // The processor time the program has used so far, all its threads, user and system, as the
    // kernel counts it (/proc/<pid>/stat); -1 once it has ended.
    double cpuSeconds() const;
    // The share of one core the program uses over the next milliseconds, waited for here.
    double cpuShareOver(int milliseconds) const;
    // Whether the program has a handler of its own for signal now (SigCgt in /proc/<pid>/status):
    // a signal that comes before it has one meets the system's default action.
    bool catchesSignal(int signal) const;
    QString folder() const;       // where the program and its settings file live
    QString programPath() const;  // the copy that runs, named as the binary is
    QString settingsPath() const; // Tellorin.ini beside the program (it may not exist)

    // Everything the program has written so far.
    QByteArray standardOutput();
    QByteArray standardError();
    // The lines of standard error that are the program's own: without Qt's note on a missing
    // runtime folder, the OpenGL driver's own lines, or Wine's, which come from the machine.
    QStringList programErrorLines();
    // Empty when the program has ended as every run should: by itself, with status 0, a settings
    // file beside it (a run that found none makes one) and no line of its own on standard error,
    // but for lines that start with one of expected; otherwise what was wrong.
    QString uncleanEnd(const QStringList &expected = {});

    // True if the program ended within the timeout.
    bool waitForExit(int timeoutMs);
    // Waits, processing Qt events, until condition holds; false when the time runs out, and at
    // once when the program ends first, as one that refused its command line does.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
    // Does input (a key, a click) again and again, half a second apart, until the program ends,
    // as input sent before its window has the focus is lost; true if it ended within the time.
    bool repeatUntilExit(const std::function<void()> &input, int timeoutMs);
    bool isRunning() const;
    int exitCode() const;
    // NormalExit, or CrashExit if a signal ended it.
    QProcess::ExitStatus exitStatus() const;
    QString errorString() const;

private:
    bool copyProgram();
    static bool copyExecutable(const QString &from, const QString &to);
    void collectOutput();

    QString sourceBinary;
    QTemporaryDir directory;
    QProcess process;
    QProcessEnvironment environment;
    bool unprivileged = false;
    bool inPlace = false;
    QString spelling;
    QStringList launcher;
    QByteArray output;
    QByteArray errors;
    QString error;
};

#endif
