#ifndef QTSOLAR_H
#define QTSOLAR_H

#include "render/QvCamera.h"

#include <QOpenGLWidget>
#include <QSharedPointer>
#include <QVector>

class QvMaterial;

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

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    QvMaterial *pMaterial;
    double dOpacity; // of the 2-D overlays
    int iPlanet;     // roster position of the featured body
    int iFrame;      // frames painted so far
    QvCamera camera;
};

#endif
