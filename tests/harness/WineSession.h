#ifndef WINESESSION_H
#define WINESESSION_H

#include "harness/WinePrefix.h"
#include "harness/XSession.h"

#include <QScopedPointer>

// What every Windows test starts with: an XSession (a private X server and the harness's client
// of it) and a copy of the suite's Wine prefix whose programs show on that server. They go in the
// reverse order: the prefix's wineserver first, the server last.
//
//     WineSession session;
//     QVERIFY2(session.start(), qPrintable(session.errorString()));
//     session.wine->prepare(saver);
class WineSession : public XSession
{
public:
    // The session's server and client as XSession::start has them, then the prefix; false, with
    // the reason in errorString(), if any of the three could not be had.
    bool start(int screens = 1);
    bool startScreens(const QList<QSize> &sizes);

    QScopedPointer<WinePrefix> wine;

private:
    bool withPrefix(bool started);
};

#endif
