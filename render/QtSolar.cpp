#include "render/QtSolar.h"

#include "bodies/QvEarthGL.h"
#include "bodies/QvJupiterGL.h"
#include "bodies/QvMarsGL.h"
#include "bodies/QvMercuryGL.h"
#include "bodies/QvMoonGL.h"
#include "bodies/QvNeptuneGL.h"
#include "bodies/QvPlutoGL.h"
#include "bodies/QvSaturnGL.h"
#include "bodies/QvStarsGL.h"
#include "bodies/QvSunGL.h"
#include "bodies/QvUranusGL.h"
#include "bodies/QvVenusGL.h"
#include "platform/Platform.h"
#include "render/QvMaterial.h"
#include "render/QvTextureStore.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPalette>
#include <QSurfaceFormat>
#include <QTime>
#include <qdrawutil.h>
#include <QTimer>
#include <qopengl.h>
#include <algorithm>
#include <cstdlib>

#ifndef GL_POINT_SPRITE
#define GL_POINT_SPRITE 0x8861 // OpenGL 2.0; Windows' gl.h stops at 1.1
#endif

namespace {
const int kFrameIntervalMs = 40; // 25 frames a second at most
const int kUnseenPollMs = 400;   // how often a view that cannot be seen asks again
const double kNearPlane = 0.1;   // half-width of the frustum at the near plane: 90 degrees across
const double kFarPlane = 1e10;
const int kEarth = QtSolar::kSun + 3; // roster position, third after the Sun: the first featured body, and the Moon's
const int kPanelDotsPerMeter = 3780; // 96 dpi, the text size of a desktop at 100 %
const double kPanelOpacity = 0.6;    // the panels let the scene show through them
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
    , pMaterial(nullptr)
    , dOpacity(kPanelOpacity)
    , iPlanet(kEarth)
    , iFrame(0)
    , pStars(nullptr)
    , pMoon(nullptr)
    , pTimerFrame(nullptr)
    , pBlack(nullptr)
    , bSeen(true)
{
    // Bodies draw their starting orbit angles from rand(); views built within the same
    // millisecond start alike.
    std::srand(unsigned(QTime::currentTime().msec()));

    // The scene needs a depth buffer, which a window's default format may lack. Without OpenGL
    // the window is an ordinary one: a window made for OpenGL needs a pixel format of the driver.
    QSurfaceFormat surface = requestedFormat();
    surface.setDepthBufferSize(24);
    // A driver with vsync on makes a swap wait for the display's next blank, and the views of a
    // process swap one after another on one thread: a view inside another view's window swaps
    // at once, as the window around it has waited already.
    if (parent)
        surface.setSwapInterval(0);
    setFormat(surface);
    if (!hasOpenGL())
        setSurfaceType(RasterSurface);

    pMaterial = new QvMaterial(this);
    pMaterial->select(-1);

    // Every body draws its starting orbit angle from rand() as it is built, in this order.
    pStars = new QvStarsGL(this);
    vPlanets = {
        QSharedPointer<QvPlanetGL>(new QvSunGL(this)), // at kSun
        QSharedPointer<QvPlanetGL>(new QvMercuryGL(this)),
        QSharedPointer<QvPlanetGL>(new QvVenusGL(this)),
        QSharedPointer<QvPlanetGL>(new QvEarthGL(this)),
        QSharedPointer<QvPlanetGL>(new QvMarsGL(this)),
        QSharedPointer<QvPlanetGL>(new QvJupiterGL(this)),
        QSharedPointer<QvPlanetGL>(new QvSaturnGL(this)),
        QSharedPointer<QvPlanetGL>(new QvUranusGL(this)),
        QSharedPointer<QvPlanetGL>(new QvNeptuneGL(this)),
        QSharedPointer<QvPlanetGL>(new QvPlutoGL(this)),
    };
    pMoon = new QvMoonGL(this, vPlanets.at(kEarth).data());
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
    vPlanets.clear();
    delete pMoon;
    delete pStars;
    delete pMaterial;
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

QVector3D QtSolar::getEye() const
{
    return camera.getTarget() + camera.getDistance() * camera.getBack();
}

// The light is placed before this frame's matrices, so it sits where the previous frame saw
// the Sun.
void QtSolar::beginFrame()
{
    const GLfloat sun[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    loadProjection();
    loadView();
}

void QtSolar::beginOverlay()
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_SMOOTH); // it would soften the panels' straight edges
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The window stays opaque where a panel lies over it, under a compositing manager too.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const QSize pixels = getDeviceSize();
    glOrtho(0.0, pixels.width(), pixels.height(), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void QtSolar::endOverlay()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void QtSolar::loadProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A view of zero width would divide by zero; one pixel keeps the frustum finite.
    const QSize pixels = getDeviceSize();
    const double t = (kNearPlane * pixels.height()) / std::max(pixels.width(), 1);
    glFrustum(-kNearPlane, kNearPlane, -t, t, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void QtSolar::loadView()
{
    const QVector3D back = camera.getBack();
    const QVector3D right = camera.getRight();
    const QVector3D up = camera.getUp();
    const GLfloat matrix[16] = {
        right.x(), up.x(), back.x(), 0.0f,
        right.y(), up.y(), back.y(), 0.0f,
        right.z(), up.z(), back.z(), 0.0f,
        0.0f,      0.0f,   0.0f,     1.0f,
    };
    glMultMatrixf(matrix);
    const QVector3D eye = getEye();
    glTranslatef(-eye.x(), -eye.y(), -eye.z());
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

const QvCamera &QtSolar::getCamera() const { return camera; }
int QtSolar::getFrame() const { return iFrame; }
int QtSolar::getPlanetIndex() const { return iPlanet; }
QvStarsGL *QtSolar::getStars() const { return pStars; }
QvMoonGL *QtSolar::getMoon() const { return pMoon; }
const QVector<QSharedPointer<QvPlanetGL>> &QtSolar::getPlanets() const { return vPlanets; }


void QtSolar::initializeGL()
{
    FramebufferBinding::fillIn();
    const GLenum capabilities[] = {GL_DEPTH_TEST, GL_LIGHT0, GL_LIGHTING, GL_LINE_SMOOTH,
                                   GL_POINT_SPRITE, GL_POLYGON_SMOOTH, GL_NORMALIZE, GL_TEXTURE_2D};
    for (GLenum capability : capabilities)
        glEnable(capability);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    pMaterial->apply();
    // Recording the spheres takes a third of the first frame's own work: done here, it overlaps
    // the reading of the images that the textures below wait for.
    for (const QSharedPointer<QvPlanetGL> &planet : qAsConst(vPlanets))
        planet->recordSphere();
    pMoon->recordSphere();
    pStars->recordSphere();
    // The sky's image takes by far the longest to read: asked for last, it is still being read
    // (see QvTextureStore::prefetch) while the bodies' textures are made.
    for (const QSharedPointer<QvPlanetGL> &planet : qAsConst(vPlanets))
        planet->loadTexture();
    pMoon->loadTexture();
    pStars->loadTexture();
}

QStringList QtSolar::textureFiles() const
{
    QStringList files;
    for (const QSharedPointer<QvPlanetGL> &planet : qAsConst(vPlanets))
        files << planet->getTextureFiles();
    return files << pMoon->getTextureFiles() << pStars->getTextureFiles();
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

void QtSolar::drawPanel(QPainter *painter, const QRect &rect, const QBrush *fill) const
{
    qDrawShadeRect(painter, rect, QGuiApplication::palette(), false, 1, 1, fill);
}

void QtSolar::drawFrame(QPainter *painter, const QRect &rect) const
{
    const QPalette colours = QGuiApplication::palette();
    painter->setPen(colours.mid().color());
    // A two-pixel diagonal closes the bottom-left corner of the shading.
    painter->drawLine(rect.left(), rect.bottom(), rect.left() + 1, rect.bottom() - 1);
    qDrawShadeRect(painter, rect, colours, false, 1, 1, nullptr);
}

void QtSolar::drawInfoBackground(QImage &image) const
{
    if (image.isNull())
        return;
    const QRect r = image.rect();
    QLinearGradient gradient(0, r.top(), 0, r.bottom());
    gradient.setColorAt(0.0, Qt::darkBlue);
    gradient.setColorAt(1.0, Qt::darkGreen);
    const QBrush fill(gradient);
    QPainter painter(&image);
    drawPanel(&painter, r, &fill);
}

void QtSolar::drawBanner(QImage &image, const QString &text) const
{
    if (image.isNull())
        return;
    const QRect r = image.rect();
    QLinearGradient gradient(r.left(), 0, r.right(), 0);
    gradient.setColorAt(0.0, Qt::darkBlue);
    gradient.setColorAt(0.5, Qt::darkGreen);
    gradient.setColorAt(1.0, Qt::darkBlue);
    const QBrush fill(gradient);
    QPainter painter(&image);
    drawPanel(&painter, r, &fill);

    painter.setPen(Qt::white);
    QFont font = panelFont();
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    font.setPointSize(std::max(1, image.height() / 2));
    painter.setFont(font);
    // Long day and month names would run past both ends of the time banner: shrink to fit. The
    // font is drawn at whole pixels, which may come out a little wider than the size asked for,
    // so the text is measured again until it fits.
    const int room = r.width() - r.height() / 2;
    int advance = painter.fontMetrics().horizontalAdvance(text);
    while (room > 0 && advance > room && font.pointSizeF() > 1.0) {
        const qreal shrunk = std::min(font.pointSizeF() * room / advance, font.pointSizeF() - 0.5);
        font.setPointSizeF(std::max(1.0, shrunk));
        painter.setFont(font);
        advance = painter.fontMetrics().horizontalAdvance(text);
    }
    painter.drawText(r, Qt::AlignCenter, text);
}

void QtSolar::drawHeading(QPainter *painter, const QRect &band, const int &pointSize,
                          const QString &name) const
{
    painter->setPen(Qt::white);
    QFont font = panelFont();
    font.setWeight(QFont::Bold);
    font.setPointSize(pointSize);
    painter->setFont(font);
    painter->drawText(band, Qt::AlignCenter, name);
}

QFont QtSolar::panelFont()
{
    QFont font = QGuiApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QImage QtSolar::newPanelImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kPanelDotsPerMeter);
    image.setDotsPerMeterY(kPanelDotsPerMeter);
    return image;
}
