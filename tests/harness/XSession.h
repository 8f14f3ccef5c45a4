#ifndef XSESSION_H
#define XSESSION_H

#include "harness/XDisplay.h"
#include "harness/XServer.h"

#include <QRect>
#include <QScopedPointer>
#include <QSize>
#include <QString>

// What every Linux test of the real program starts with: a private X server and the harness's
// client of it, and, when the test asks, a raw connection of its own and host windows for a
// preview or a hack to live in. They go in the reverse order: the raw connection first, then the
// client with its host windows, the server last.
//
//     XSession session;
//     QVERIFY2(session.start(), qPrintable(session.errorString()));
//     const quintptr host = session.makeHost(kHost);
//     SaverProcess saver(session.server.display());
class XSession
{
public:
    // The server as XServer's starts of the same names start it, then the harness's client;
    // false, with the reason in errorString(), if either could not be had.
    bool start(int screens = 1);
    bool startOneScreen(const QSize &size);
    bool startResizable(const QSize &size);
    bool startScreens(const QList<QSize> &sizes);
    bool startOutputs(const QList<QRect> &outputs);
    // A raw Xlib connection of the test's own besides, in own; false if the server refused it.
    bool openOwnConnection();
    // A plain top-level window of the harness's client, mapped where area says.
    quintptr makeHost(const QRect &area);
    QString errorString() const;

    XServer server;
    QScopedPointer<XDisplay> display;
    XDisplay::Connection own{nullptr, nullptr};

private:
    bool connect(bool started);

protected:
    QString error;
};

#endif
