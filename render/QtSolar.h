#ifndef QTSOLAR_H
#define QTSOLAR_H

#include "render/QvCamera.h"

#include <QOpenGLWindow>
#include <QSharedPointer>
#include <QVector>

class QvMaterial;
class QvMoonGL;
class QvPlanetGL;
class QvStarsGL;
class QBrush;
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

    // The size a host should give the view, and the least it may.
    QSize sizeHint() const;
    QSize minimumSizeHint() const;

    QVector3D getEye() const;
    // A frame's start: the light at the Sun, then the projection and the camera's view.
    void beginFrame();
    void loadProjection();
    void loadView();

    // False while the view cannot be seen (covered, hidden, the display powered down) and
    // draws no frames, as of the frame timer's last tick.
    bool isSeen() const;

    const QvCamera &getCamera() const;
    int getFrame() const;
    int getPlanetIndex() const;
    QvStarsGL *getStars() const;
    QvMoonGL *getMoon() const;
    const QVector<QSharedPointer<QvPlanetGL>> &getPlanets() const;

    // Panels of the 2-D overlays, each drawn opaque into its own image and composited translucent.
    void drawPanel(QPainter *painter, const QRect &rect, const QBrush *fill) const;
    void drawFrame(QPainter *painter, const QRect &rect) const;
    void drawInfoBackground(QImage &image) const;
    void drawBanner(QImage &image, const QString &text) const;
    // A panel image cleared to transparent, so nothing uninitialised ever reaches the screen.
    static QImage newPanelImage(const QSize &size);

protected:
    // Called when the view stops or starts being seen, before the frame that follows.
    virtual void seenChanged(const bool &seen);

    void exposeEvent(QExposeEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    QvMaterial *pMaterial;
    double dOpacity; // of the 2-D overlays
    int iPlanet;     // roster position of the featured body
    int iFrame;      // frames painted so far
    QvCamera camera;
    QvStarsGL *pStars;
    QvMoonGL *pMoon;
    QVector<QSharedPointer<QvPlanetGL>> vPlanets; // the Sun, then Mercury to Pluto: the featurable bodies

private slots:
    void slotTimerFrame();

private:
    QTimer *pTimerFrame;
    bool bSeen; // as of the frame timer's last tick
};

#endif
