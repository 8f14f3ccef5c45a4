#ifndef QT2_H
#define QT2_H

#include "views/QtSolar1.h"

#include <QWindow>

class QTimer;

// The preview: a frameless solar-system view placed inside a window that the desktop owns,
// filling its client area, which ends once that window is no longer shown.
class Qt2 : public QtSolar1
{
    Q_OBJECT

public:
    // host: the desktop's native window to draw in; one that names no window is tolerated.
    explicit Qt2(const WId &host, QWindow *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void slotTimer();

private:
    QSize getHostSize() const;
    bool hostExists() const;

    WId hWndHost;
    QTimer *pTimerHost; // watchdog on the host
};

#endif
