#ifndef QTSOLAR_H
#define QTSOLAR_H

#include "render/QvCamera.h"

#include <QOpenGLWidget>
#include <QSharedPointer>
#include <QVector>

class QvMaterial;
class QvMoonGL;
class QvPlanetGL;
class QvStarsGL;
class QBrush;
class QImage;
class QPainter;

// The OpenGL view base: owns one complete scene (sky, roster, Moon), its camera and material,
// sets up the fixed-function pipeline once and asks for a frame every 40 ms.
class QtSolar : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit QtSolar(QWidget *parent = nullptr);
    ~QtSolar() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QVector3D getEye() const;
    void loadProjection();
    void loadView();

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
};

#endif
