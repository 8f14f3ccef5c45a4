#include "harness/WindowFrames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintDeviceWindow>
#include <QTimer>

void WindowFrames::paint(QPaintDeviceWindow &window, int frames)
{
    // A window paints at an update request only what is marked for painting, and only with a
    // native window to paint in. One that repaints whole is marked whole again by every paint,
    // and the expose that puts it on screen paints it; a window not on screen is marked here.
    // QPaintDeviceWindow::update() would also ask for a later paint of a window on screen: one
    // frame more than the test asked for.
    window.create();
    for (int i = 0; i < frames; ++i) {
        if (!window.isExposed())
            window.update();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &request);
    }
}

void WindowFrames::stopTimers(QObject &window)
{
    for (QTimer *timer : window.findChildren<QTimer *>())
        timer->stop();
}
