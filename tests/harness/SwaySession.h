#ifndef SWAYSESSION_H
#define SWAYSESSION_H

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SaverProcess;

// A private Wayland session for one test: a headless sway with two outputs of 1280x720 side by
// side, drawn in software, without a bar or XWayland, with a virtual keyboard, and its clients: the program
// under test, grim for screenshots, wtype for keys, swaymsg for the tree of windows. sway refuses
// to run as root, so it and every client run as nobody:nogroup without supplementary groups, in
// a runtime folder made for them (mode 0700), under `setpriv --pdeathsig KILL` so that they die
// with the test even if it crashes. The destructor stops what still runs.
//
//     SwaySession session;
//     QVERIFY2(session.start(), qPrintable(session.errorString()));
//     SaverProcess saver(QString());
//     session.prepare(saver);
//     QVERIFY(saver.start({"/s"}));
//     QVERIFY(session.pressKey(QStringLiteral("a")));
class SwaySession
{
public:
    SwaySession();
    ~SwaySession();
    SwaySession(const SwaySession &) = delete;
    SwaySession &operator=(const SwaySession &) = delete;

    // Starts sway, waits until both outputs are up and gives it a keyboard; false, with the reason and sway's own
    // output in errorString(), if they are not.
    bool start();
    QString errorString() const;

    // The outputs in the layout, from the left, as grab() shows them.
    QList<QRect> outputs() const;
    // Makes saver a client of the session, run as nobody on Qt's Wayland plugin; call before its
    // start(). Its variables may then be changed as for any run.
    void prepare(SaverProcess &saver) const;
    // Starts program as a client that runs until the session goes; its environment is the
    // session's with extra's variables (an empty value removes one). Null if it did not start.
    QProcess *startClient(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &extra = QProcessEnvironment());

    // The whole layout as grim reads it, in QImage::Format_RGB32; null if grim failed.
    QImage grab() const;
    // Types a key by its XKB name ("a", "Escape") with wtype; false if wtype failed.
    bool pressKey(const QString &name) const;
    // sway's tree of outputs, workspaces and windows (swaymsg -t get_tree); empty on failure.
    QJsonObject tree() const;
    // The windows of process pid in the tree, from the tree's own order: their rectangles in
    // the layout and whether sway shows them full screen.
    struct View
    {
        QRect rect;
        bool fullScreen = false;
    };
    QList<View> viewsOf(qint64 pid) const;

private:
    QProcessEnvironment clientEnvironment() const;
    QByteArray run(const QString &program, const QStringList &arguments, bool *ok) const;
    bool outputsUp() const;
    QString socketNamed(const QString &pattern) const;

    QTemporaryDir runtime;
    QProcess sway;
    QList<QSharedPointer<QProcess>> clients;
    QString error;
};

#endif
