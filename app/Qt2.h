#ifndef QT2_H
#define QT2_H

#include "views/QtSolar1.h"

#include <QWindow>

class QTimer;

// The preview: a frameless solar-system view placed inside a window that the desktop owns,
// filling its client area, which ends once that window is no longer shown. Windows' preview keeps
// the size the host had at the start; a saver daemon's window is resized with its screen, and the
// preview then follows it.
class Qt2 : public QtSolar1
{
    Q_OBJECT

public:
    // host: the desktop's native window to draw in; one that names no window is tolerated.
    // followHost: take the host's size whenever it changes, not only at the start.
    explicit Qt2(const SettingsStore::Values &settings, const WId &host, const bool &followHost = false,
                 QWindow *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void slotTimer();

private:
    bool readHostSize(QSize &size) const;

    WId hWndHost;
    bool bFollowHost;
    QTimer *pTimerHost; // watchdog on the host
};

#endif
