#ifndef WINEPREFIX_H
#define WINEPREFIX_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QProcess;
class SaverProcess;

// A private copy of the Wine prefix that the Windows suite makes once a run (its registry,
// its Windows folder and its users' folders), for one test: Windows programs started in it see
// no other test's state, and its wineserver ends with it. The programs show their windows on
// the test's X server, their OpenGL drawn by Mesa through Wine's opengl32.
//
//     WinePrefix wine(server.display());
//     QVERIFY2(wine.isValid(), qPrintable(wine.errorString()));
//     SaverProcess saver(server.display(), windowsProgram("Tellorin.scr"));
//     wine.prepare(saver);
class WinePrefix
{
public:
    explicit WinePrefix(const QString &display);
    ~WinePrefix();
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;

    bool isValid() const;
    QString errorString() const;
    QString path() const;

    // Makes the saver run its Windows program through Wine in this prefix, without the
    // libraries named in disabled (as "d3d9") besides those the prefix always leaves out.
    void prepare(SaverProcess &saver, const QStringList &disabled = {}) const;
    // Starts a Windows program of the suite in this prefix; the process stays the caller's.
    void start(QProcess &process, const QString &program, const QStringList &arguments) const;
    // Runs a Windows console program to its end; what it printed, or an empty array if it
    // failed or timed out.
    QByteArray run(const QString &program, const QStringList &arguments = {}) const;
    // The host folder behind a folder of the Windows user's profile, "AppData/Local" say.
    QString userFolder(const QString &relative) const;
    // The Windows path of a host path, through the drive Z: that Wine maps to the root.
    static QString windowsPath(const QString &hostPath);

private:
    QProcessEnvironment environment() const;

    QString display;
    QTemporaryDir directory;
    QString error;
};

// A program of the Windows build (tools/build-windows.sh): Tellorin.scr or a test helper.
QString windowsProgram(const QString &name);

#endif
