#ifndef WINDOWFRAMES_H
#define WINDOWFRAMES_H

class QObject;
class QPaintDeviceWindow;

// Frames of an OpenGL window that repaints whole (QOpenGLWindow::NoPartialUpdate), painted now:
// each one as Qt paints the window at an update request, shown or not, and no more than asked
// for, so a test decides exactly how many frames are drawn.
class WindowFrames
{
public:
    static void paint(QPaintDeviceWindow &window, int frames = 1);
    // Stops every timer of window and of its children (its own repaint timer, a child window's,
    // any other), which leaves the frames to the test.
    static void stopTimers(QObject &window);
};

#endif
