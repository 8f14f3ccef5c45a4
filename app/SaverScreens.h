#ifndef SAVERSCREENS_H
#define SAVERSCREENS_H

#include "settings/SettingsStore.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>

class QRect;
class QScreen;
class Qt1;

// The saver's windows, one on every screen as the screens are now: each covers its screen
// whole, and follows it when its size or place changes (a resolution change, a monitor that
// renegotiates its mode as it wakes); a screen that appears gets a window of its own, and one
// that goes takes its window with it. Screens at the same place (mirrored outputs: a laptop's
// panel shown on a projector) share one window. A saver that left part of a screen uncovered
// would show the desktop it is meant to hide. As the program ends, every window leaves the
// screen at once; none is destroyed, the process ends with them.
class SaverScreens : public QObject
{
    Q_OBJECT

public:
    // settings: what every window shows, a screen's that appears later included.
    explicit SaverScreens(const SettingsStore::Values &settings, QObject *parent = nullptr);

private slots:
    void slotScreenAdded(QScreen *screen);
    void slotScreenRemoved(QScreen *screen);
    void slotScreenGeometry();
    void slotEnd();

private:
    void cover(QScreen *screen);
    // Whether one of the windows waits for its display's blank at every swap.
    bool hasPacedWindow() const;
    // The window of a screen at geometry, null if none is there.
    QSharedPointer<Qt1> windowAt(const QRect &geometry) const;

    const SettingsStore::Values settings;
    QHash<QScreen *, QSharedPointer<Qt1>> windows; // screens at the same place share one
};

#endif
