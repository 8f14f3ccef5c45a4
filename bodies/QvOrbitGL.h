#ifndef QVORBITGL_H
#define QVORBITGL_H

#include <QObject>
#include <QVector2D>
#include <QVector3D>
#include <QVector>

// The path of one body's orbit: a closed green line of 90 points around a centre, tilted about
// the X axis like the body's own motion. Only a picture; the body computes its motion itself.
class QvOrbitGL : public QObject
{
    Q_OBJECT

public:
    explicit QvOrbitGL(QObject *parent = nullptr);

    void setRadius(const float &radius);
    void setInclination(const float &inclination);
    void setCenter(const QVector3D &center);

    // Leaves the colour white and lighting and 2-D texturing on, whatever they were before.
    void draw(const bool &highlighted);

    float getRadius() const;
    float getInclination() const;
    QVector3D getCenter() const;
    const QVector<QVector2D> &getPoints() const;

private:
    void generatePoints();

    float fRadius;              // [scene units, 1000 per AU]
    float fInclination;         // tilt about the X axis [degrees]
    QVector3D vCenter;          // [scene units]
    QVector<QVector2D> vPoints; // in the circle's own plane, in drawing order
};

#endif
