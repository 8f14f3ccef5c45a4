#ifndef PREVIEWHOST_H
#define PREVIEWHOST_H

#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

class WinePrefix;

// One window as the host program reports it.
struct HostWindow
{
    quintptr handle = 0;
    qint64 process = 0;
    QRect geometry; // within the pane for a child, on the screen for a top-level window
    bool visible = false;
};

// Windows' display settings as the saver meets them: a window of another process with a
// preview pane, which starts the saver with "/p <pane>" (or the switch given: "/p:" joins the
// handle to it) and hides or destroys the pane when the user moves on.
// tests/wine/preview-host.c is the program; this drives it.
//
//     PreviewHost host(*session.wine, program, QSize(152, 112));
//     QVERIFY(host.send("destroy", "destroyed"));
//     QCOMPARE(host.waitForSaverExit(15000), 0);
class PreviewHost
{
public:
    PreviewHost(const WinePrefix &wine, const QString &saverProgram, const QSize &pane,
                const QString &previewSwitch = QStringLiteral("/p"));
    ~PreviewHost();
    PreviewHost(const PreviewHost &) = delete;
    PreviewHost &operator=(const PreviewHost &) = delete;

    bool isRunning() const { return saverProcess != 0; }
    QRect pane() const { return paneRect; } // on the screen
    quintptr paneHandle() const { return paneId; }
    qint64 saver() const { return saverProcess; }
    QString output() const { return transcript; }

    QList<HostWindow> children() { return windows("children"); }
    QList<HostWindow> topLevels() { return windows("toplevels"); }
    // The first visible window of the saver's process inside the pane; handle 0 while there is
    // none.
    HostWindow saverChild();
    // Sends a command and reads the host's one-line answer: true if it is reply.
    bool send(const QByteArray &command, const QString &reply);
    // The saver's exit status, -1 if it has not ended within the time.
    int waitForSaverExit(int timeoutMs);

private:
    static constexpr int replyTimeoutMs = 30000;

    QString readLine(int timeoutMs = replyTimeoutMs);
    QList<HostWindow> windows(const QByteArray &command);

    QProcess process;
    quintptr paneId = 0;
    QRect paneRect;
    qint64 saverProcess = 0;
    QString transcript;
};

#endif
