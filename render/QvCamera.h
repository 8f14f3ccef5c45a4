#ifndef QVCAMERA_H
#define QVCAMERA_H

#include <QVector3D>

// An orbit camera: the point looked at, the eye's distance from it, and a right-handed frame
// (vRight x vUp = vBack). The users keep the axes orthonormal; the camera stores them as given.
class QvCamera
{
public:
    QvCamera();

    float getDistance() const;
    void setDistance(const float &distance);
    void addDistance(const float &delta);

    QVector3D getTarget() const;
    void setTarget(const QVector3D &target);

    QVector3D getBack() const;
    void setBack(const QVector3D &back);
    QVector3D getRight() const;
    void setRight(const QVector3D &right);
    QVector3D getUp() const;
    void setUp(const QVector3D &up);

    // Turns the frame about one of its own axes by an angle in degrees (counter-clockwise seen
    // from the axis's tip): the other two axes turn, and are kept at unit length.
    void turnAboutRight(const float &degrees);
    void turnAboutUp(const float &degrees);

private:
    float fDistance;   // eye to target [scene units, 1000 per AU]
    QVector3D vTarget; // the point looked at
    QVector3D vBack;   // target towards the eye: eye-space +Z
    QVector3D vRight;  // screen right: eye-space +X
    QVector3D vUp;     // screen up: eye-space +Y
};

#endif
