#ifndef QVSCENE_H
#define QVSCENE_H

#include "render/QvCamera.h"
#include "render/QvProjection.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVector>
#include <qopengl.h>
#include <memory>

class QBrush;
class QFont;
class QImage;
class QOpenGLWindow;
class QPainter;
class QRect;
class QSize;
class QString;
class QvMaterial;
class QvMoonGL;
class QvPlanetGL;
class QvStarsGL;

// One whole scene (the sky, the roster, the Moon), its camera and material, and the painting of
// its panels, drawn into the frame of an OpenGL window: the whole frame for a view (QtSolar),
// a box of it for the close-up (QtSolar2). Every scene has bodies, a camera and a frame count of
// its own; its textures and sphere lists belong to the window's context, which all the scenes
// drawn in that window share, so that one window makes one context and swaps once a frame.
class QvScene
{
public:
    // window: the window whose frame the scene is drawn in; not owned.
    explicit QvScene(QOpenGLWindow *window);
    virtual ~QvScene();
    QvScene(const QvScene &) = delete;
    QvScene &operator=(const QvScene &) = delete;

    QOpenGLWindow *getWindow() const;
    // The size of the part of the window's frame the scene is drawn into [device pixels].
    virtual QSize getDeviceSize() const = 0;
    // The perspective of the scene's frames (loadProjection), which the sky's bands follow too:
    // 90 degrees across its part of the frame.
    virtual QvProjection getProjection() const;

    QVector3D getEye() const;
    // A frame's start: the light at the Sun, then the projection and the camera's view.
    void beginFrame();
    // Around the 2-D overlays drawn over a frame (QvOverlayGL): a projection of one unit per
    // device pixel from the top left, no lighting or depth, blending; then the scene's state back.
    void beginOverlay();
    void endOverlay();
    void loadProjection();
    void loadView();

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
    // The material, the spheres and the textures, in the window's context, which is current.
    void initializeScene();
    // The image files of the scene, in the order initializeScene makes their textures.
    QStringList textureFiles() const;

    // The scene alone owns its material and bodies. They go in the reverse of this order, the
    // roster first, while the window and its context, which the bodies free their GL objects in,
    // still exist.
    std::unique_ptr<QvMaterial> pMaterial;
    double dOpacity; // of the 2-D overlays
    int iPlanet;     // roster position of the featured body
    int iFrame;      // frames painted so far
    QvCamera camera;
    std::unique_ptr<QvStarsGL> pStars;
    std::unique_ptr<QvMoonGL> pMoon;
    QVector<QSharedPointer<QvPlanetGL>> vPlanets; // the Sun, then the featurable bodies, Mercury to Pluto

private:
    QOpenGLWindow *pWindow;
    // The model-view matrix of this scene's previous frame, the identity before the first: the
    // light is placed with it. Another scene may have drawn in the same context since.
    GLfloat fPreviousView[16];
};

#endif
