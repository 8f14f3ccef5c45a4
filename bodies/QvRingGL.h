#ifndef QVRINGGL_H
#define QVRINGGL_H

#include "render/QvTextureStore.h"

#include <QObject>
#include <QVector2D>
#include <QVector>

class QImage;
class QOpenGLWindow;
class QvScene;

// A flat textured annulus: two concentric 90-point circles joined by one triangle strip, drawn in
// the current frame (its owner's translated, spinning one), so it lies in the XY plane. Its owner
// alone destroys it, as a body is destroyed (QvPlanetGL): it has no QObject parent.
class QvRingGL : public QObject
{
    Q_OBJECT

public:
    explicit QvRingGL(QvScene *scene);
    ~QvRingGL() override;

    void setInnerRadius(const float &radius);
    void setOuterRadius(const float &radius);
    // The strip's inner edge takes the image's right-hand column, the outer edge its left-hand
    // one; its height wraps once around the ring.
    void setTexture(const QImage &image);
    // The same with the image of a file, whose texture every view of the process shares.
    void setTextureFile(const QString &path);
    void draw();

    float getInnerRadius() const;
    float getOuterRadius() const;
    const QVector<QVector2D> &getInner() const;
    const QVector<QVector2D> &getOuter() const;
    bool hasTexture() const;

private:
    void drawStrip() const;

    float fInnerRadius;       // [scene units]
    float fOuterRadius;       // [scene units]
    QvTextureStore::Texture pTexture; // null until an image was read
    QVector<QVector2D> vInner;
    QVector<QVector2D> vOuter;
    QOpenGLWindow *pWindow; // the window whose context owns the texture; not owned
};

#endif
