#ifndef QTSOLAR_H
#define QTSOLAR_H

#include "render/QvCamera.h"

#include <QOpenGLWindow>
#include <QStringList>
#include <QSharedPointer>
#include <QVector>

class QBackingStore;
class QvMaterial;
class QvMoonGL;
class QvPlanetGL;
class QvStarsGL;
class QBrush;
class QFont;
class QImage;
class QPainter;
class QTimer;

// The OpenGL view base: owns one complete scene (sky, roster, Moon), its camera and material,
// sets up the fixed-function pipeline once and asks for a frame every 40 ms.
//
// A view is an OpenGL window of its own, not a widget. A widget draws into an off-screen buffer
// that Qt then copies to the window together with the window's raster contents: two more passes
// over every pixel of every frame, a third of a full-screen frame's cost on a software renderer.
// Where a view sits among widgets, a window container hosts it.
class QtSolar : public QOpenGLWindow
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

    QVector3D getEye() const;
    // A frame's start: the light at the Sun, then the projection and the camera's view.
    void beginFrame();
    // Around the 2-D overlays drawn over a frame (QvOverlayGL): a projection of one unit per
    // device pixel from the top left, no lighting or depth, blending; then the scene's state back.
    void beginOverlay();
    void endOverlay();
    void loadProjection();
    void loadView();

    // The view's size in the pixels of the screen. With a scaled desktop, Qt's size of a window
    // is in device-independent pixels, which may be a fraction of a pixel off the true size.
    QSize getDeviceSize() const;

    // False while the view cannot be seen (covered, hidden, the display powered down) and
    // draws no frames, as of the frame timer's last tick.
    bool isSeen() const;

    const QvCamera &getCamera() const;
    int getFrame() const;
    int getPlanetIndex() const;
    QvStarsGL *getStars() const;
    QvMoonGL *getMoon() const;
    const QVector<QSharedPointer<QvPlanetGL>> &getPlanets() const;
    // The Sun's position in getPlanets(): it heads the roster and is never featured.
    static constexpr int kSun = 0;

    // Panels of the 2-D overlays, each drawn opaque into its own image and composited translucent.
    void drawPanel(QPainter *painter, const QRect &rect, const QBrush *fill) const;
    void drawFrame(QPainter *painter, const QRect &rect) const;
    void drawInfoBackground(QImage &image) const;
    void drawBanner(QImage &image, const QString &text) const;
    // A body's name in bold, centred in the band across the top of a panel.
    void drawHeading(QPainter *painter, const QRect &band, const int &pointSize, const QString &name) const;
    // A panel image cleared to transparent, so nothing uninitialised ever reaches the screen.
    // Its fonts are sized as on a screen of 96 dpi: the text follows the panel's pixels, whatever
    // text size the desktop asks for, and fits the panel as it always does.
    static QImage newPanelImage(const QSize &size);
    // The font that panel texts start from: the application's, its glyphs fitted to the pixel
    // grid as on a desktop at 100 % (with a scaled desktop Qt leaves them unfitted by default, so
    // the same text came out a little softer and wider).
    static QFont panelFont();

protected:
    // Called when the view stops or starts being seen, before the frame that follows.
    virtual void seenChanged(const bool &seen);

    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void initializeGL() override;
    void paintGL() override;

    QvMaterial *pMaterial;
    double dOpacity; // of the 2-D overlays
    int iPlanet;     // roster position of the featured body
    int iFrame;      // frames painted so far
    QvCamera camera;
    QvStarsGL *pStars;
    QvMoonGL *pMoon;
    QVector<QSharedPointer<QvPlanetGL>> vPlanets; // the Sun, then the featurable bodies, Mercury to Pluto

private slots:
    void slotTimerFrame();

private:
    // Fills the window with black by the window system's own means, for a view without OpenGL.
    void paintBlack();
    // The image files of the scene, in the order initializeGL makes their textures.
    QStringList textureFiles() const;

    QTimer *pTimerFrame;
    QBackingStore *pBlack; // the black of a view without OpenGL; null until first shown
    bool bSeen;        // as of the frame timer's last tick
    QSize deviceSize;  // [device pixels], as of the last resize
};

#endif
