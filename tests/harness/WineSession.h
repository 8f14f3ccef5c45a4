#ifndef WINESESSION_H
#define WINESESSION_H

#include "harness/WinePrefix.h"
#include "harness/XDisplay.h"
#include "harness/XServer.h"

#include <QScopedPointer>
#include <QString>

// What every Windows test starts with: a private X server, the harness's client of it and a
// copy of the suite's Wine prefix whose programs show on that server. They go in the reverse
// order: the prefix's wineserver first, the server last.
//
//     WineSession session;
//     QVERIFY2(session.start(), qPrintable(session.errorString()));
//     session.wine->prepare(saver);
class WineSession
{
public:
    // False, with the reason in errorString(), if any of the three could not be had.
    bool start(int screens = 1);
    QString errorString() const;

    XServer server;
    QScopedPointer<XDisplay> display;
    QScopedPointer<WinePrefix> wine;

private:
    QString error;
};

#endif
