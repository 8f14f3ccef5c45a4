#ifndef QTSOLAR_H
#define QTSOLAR_H

#include "render/QvScene.h"

#include <QOpenGLWindow>

class QBackingStore;
class QTimer;

// The OpenGL view base: a window that draws one complete scene (sky, roster, Moon) with its
// camera and material in the whole of its frame, sets up the fixed-function pipeline once and
// asks for a frame every 40 ms.
//
// A view is an OpenGL window of its own, not a widget. A widget draws into an off-screen buffer
// that Qt then copies to the window together with the window's raster contents: two more passes
// over every pixel of every frame, a third of a full-screen frame's cost on a software renderer.
// Where a view sits among widgets, a window container hosts it.
class QtSolar : public QOpenGLWindow, public QvScene
{
    Q_OBJECT

public:
    explicit QtSolar(QWindow *parent = nullptr);
    ~QtSolar() override;

    // Whether views can draw with OpenGL in this process: false where no OpenGL context can be
    // made (no driver, no usable pixel format). Without it every view shows black.
    static bool hasOpenGL();
    // From now on no view of the process draws, makes a context or touches its window: the
    // program is ending, and a window may already be on its way out while events for it are
    // still queued. There is no way back.
    static void stopDrawing();

    // The size a host should give the view, and the least it may.
    QSize sizeHint() const;
    QSize minimumSizeHint() const;

    // The view's size in the pixels of the screen. With a scaled desktop, Qt's size of a window
    // is in device-independent pixels, which may be a fraction of a pixel off the true size.
    QSize getDeviceSize() const override;
    // The whole frame shows the system, framed on every shape of screen as on a 4:3 one.
    QvProjection getProjection() const override;

    // False while the view cannot be seen (covered, hidden, the display powered down) and
    // draws no frames, as of the frame timer's last tick.
    bool isSeen() const;

protected:
    // Called when the view stops or starts being seen, before the frame that follows.
    virtual void seenChanged(const bool &seen);

    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void initializeGL() override;
    void paintGL() override;

private slots:
    void slotTimerFrame();

private:
    // Fills the window with black by the window system's own means, for a view without OpenGL.
    void paintBlack();

    QTimer *pTimerFrame;
    QBackingStore *pBlack; // the black of a view without OpenGL; null until first shown
    bool bSeen;        // as of the frame timer's last tick
    QSize deviceSize;  // [device pixels], as of the last resize
};

#endif
