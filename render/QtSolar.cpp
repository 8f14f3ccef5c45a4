#include "render/QtSolar.h"

#include "platform/Platform.h"
#include "render/QvTextureStore.h"

#include <QBackingStore>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTimer>
#include <qopengl.h>

#ifndef GL_POINT_SPRITE
#define GL_POINT_SPRITE 0x8861 // OpenGL 2.0; Windows' gl.h stops at 1.1
#endif

namespace {
const int kFrameIntervalMs = 40; // 25 frames a second at most
const int kUnseenPollMs = 400;   // how often a view that cannot be seen asks again
const int kHintPerMinimum = 2;       // the size a host should give is twice the least, each way
bool gDrawingStopped = false;        // see QtSolar::stopDrawing

// Qt's OpenGL window binds framebuffer 0 around every frame with glBindFramebuffer, which an
// OpenGL 1.x driver without framebuffer objects does not have: on Windows its address is null,
// and the first frame crashed the program. Without framebuffer objects, framebuffer 0 is the
// only one there is and always bound, so there the call has nothing to do.
class FramebufferBinding : public QOpenGLFunctions
{
public:
    // For the current context and those that share its objects.
    static void fillIn()
    {
        FramebufferBinding functions;
        functions.initializeOpenGLFunctions();
        if (!functions.d_ptr->f.BindFramebuffer)
            functions.d_ptr->f.BindFramebuffer = bindOnlyFramebuffer;
    }

private:
    static void QOPENGLF_APIENTRY bindOnlyFramebuffer(GLenum, GLuint) {}
};
} // namespace

QtSolar::QtSolar(QWindow *parent)
    : QOpenGLWindow(NoPartialUpdate, parent)
    , QvScene(this)
    , pTimerFrame(nullptr)
    , pBlack(nullptr)
    , bSeen(true)
{
    // The scene needs a depth buffer, which a window's default format may lack. Without OpenGL
    // the window is an ordinary one: a window made for OpenGL needs a pixel format of the driver.
    QSurfaceFormat surface = requestedFormat();
    surface.setDepthBufferSize(24);
    setFormat(surface);
    if (!hasOpenGL())
        setSurfaceType(RasterSurface);

    // The first view's images are read while its window and context are made; every later view
    // finds their textures made, or being made.
    if (hasOpenGL())
        QvTextureStore::prefetch(textureFiles());

    pTimerFrame = new QTimer(this);
    connect(pTimerFrame, &QTimer::timeout, this, &QtSolar::slotTimerFrame);
    if (hasOpenGL())
        pTimerFrame->start(kFrameIntervalMs);
}

QtSolar::~QtSolar()
{
    delete pBlack;
}

bool QtSolar::hasOpenGL()
{
    // Qt has made the application-wide share context, where there is one, as it started.
    static const bool made = [] {
        if (QOpenGLContext *shared = QOpenGLContext::globalShareContext())
            return shared->isValid();
        QOpenGLContext probe;
        return probe.create();
    }();
    return made;
}

void QtSolar::stopDrawing()
{
    gDrawingStopped = true;
}

QSize QtSolar::minimumSizeHint() const
{
    return QSize(2 * logicalDpiX(), logicalDpiY());
}

QSize QtSolar::sizeHint() const
{
    return minimumSizeHint() * kHintPerMinimum;
}

// Nobody watches a view that cannot be seen, and every frame costs the same whether it reaches
// the screen or not: such a view draws nothing and its scene stands still until it shows again.
// While it is seen the frame timer asks on every frame, at no cost worth counting beside the
// frame; while it is not, less often, as each question is a few round trips to the window
// system. A window uncovered or shown again gets an expose event, which asks at once.
void QtSolar::slotTimerFrame()
{
    if (gDrawingStopped)
        return;
    const bool seen = isExposed() && Platform::instance().isWindowSeen(winId())
        && Platform::instance().isDisplayPowered();
    if (seen != bSeen) {
        bSeen = seen;
        pTimerFrame->setInterval(bSeen ? kFrameIntervalMs : kUnseenPollMs);
        seenChanged(bSeen);
    }
    if (bSeen)
        update();
}

// Every way to a frame passes here: an expose (and the resize Qt sends before a window's first
// one), which makes the OpenGL context and the textures, and an update request, which draws.
// Once drawing has stopped none may pass: the window may have lost its native window already,
// and Qt would make a context on nothing and draw with it. A view without OpenGL only ever
// shows black.
bool QtSolar::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Expose && type != QEvent::Resize && type != QEvent::UpdateRequest)
        return QOpenGLWindow::event(event);
    if (gDrawingStopped)
        return true;
    if (hasOpenGL())
        return QOpenGLWindow::event(event);
    if (type == QEvent::Expose && isExposed())
        paintBlack();
    return true;
}

void QtSolar::paintBlack()
{
    if (!pBlack)
        pBlack = new QBackingStore(this);
    const QRect area(QPoint(0, 0), size());
    pBlack->resize(area.size());
    pBlack->beginPaint(area);
    QPainter painter(pBlack->paintDevice());
    painter.fillRect(area, Qt::black);
    painter.end();
    pBlack->endPaint();
    pBlack->flush(area);
}

void QtSolar::exposeEvent(QExposeEvent *event)
{
    QOpenGLWindow::exposeEvent(event);
    if (!bSeen)
        slotTimerFrame();
}

bool QtSolar::isSeen() const { return bSeen; }
void QtSolar::seenChanged(const bool &) {}

void QtSolar::initializeGL()
{
    FramebufferBinding::fillIn();
    const GLenum capabilities[] = {GL_DEPTH_TEST, GL_LIGHT0, GL_LIGHTING, GL_LINE_SMOOTH,
                                   GL_POINT_SPRITE, GL_POLYGON_SMOOTH, GL_NORMALIZE, GL_TEXTURE_2D};
    for (GLenum capability : capabilities)
        glEnable(capability);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    initializeScene();
}

// The size is asked of the window system: on a desktop scaled by a fraction, Qt's own reckoning
// of it may come out a pixel short, which left a column of the window undrawn.
void QtSolar::resizeEvent(QResizeEvent *event)
{
    QOpenGLWindow::resizeEvent(event);
    int w = 0;
    int h = 0;
    if (handle() && Platform::instance().getClientSize(winId(), w, h))
        deviceSize = QSize(w, h);
    else
        deviceSize = QSize();
}

// Before the window exists, Qt's reckoning is all there is.
QSize QtSolar::getDeviceSize() const
{
    return deviceSize.isEmpty() ? size() * devicePixelRatio() : deviceSize;
}

QvProjection QtSolar::getProjection() const
{
    return QvProjection::framingFourByThree(getDeviceSize());
}

void QtSolar::paintGL()
{
    QOpenGLWindow::paintGL();
    // Set here, as Qt sets its own before every frame from its reckoning of the size.
    const QSize pixels = getDeviceSize();
    glViewport(0, 0, pixels.width(), pixels.height());
    // Every frame starts from nothing: what the previous frame left is undefined after a swap.
    // The colours need no clearing: the sky, drawn first, covers every pixel that can be seen.
    glClear(GL_DEPTH_BUFFER_BIT);
    ++iFrame;
}
