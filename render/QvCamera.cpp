/*
 * Holds the orbit camera's state and turns it. QtSolar works out the eye as target + distance *
 * back, so a turn swings the eye around a target that stays put.
 */
#include "render/QvCamera.h"

#include <QQuaternion>

// Starts the eye at (1000, 0, 0), looking at the origin with +Z up.
QvCamera::QvCamera()
    : fDistance(1000.0f)
    , vTarget(0.0f, 0.0f, 0.0f)
    , vBack(1.0f, 0.0f, 0.0f)
    , vRight(0.0f, 1.0f, 0.0f)
    , vUp(0.0f, 0.0f, 1.0f)
{
}

float QvCamera::getDistance() const { return fDistance; }
void QvCamera::setDistance(const float &distance) { fDistance = distance; }
void QvCamera::addDistance(const float &delta) { fDistance += delta; }

QVector3D QvCamera::getTarget() const { return vTarget; }
void QvCamera::setTarget(const QVector3D &target) { vTarget = target; }

QVector3D QvCamera::getBack() const { return vBack; }
void QvCamera::setBack(const QVector3D &back) { vBack = back; }
QVector3D QvCamera::getRight() const { return vRight; }
void QvCamera::setRight(const QVector3D &right) { vRight = right; }
QVector3D QvCamera::getUp() const { return vUp; }
void QvCamera::setUp(const QVector3D &up) { vUp = up; }

void QvCamera::turnAboutRight(const float &degrees)
{
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(vRight, degrees);
    // Rescaled so that rounding over many turns cannot stretch the axes.
    vBack = turn.rotatedVector(vBack).normalized();
    vUp = turn.rotatedVector(vUp).normalized();
}

void QvCamera::turnAboutUp(const float &degrees)
{
    // From the starting frame, 90 degrees takes vBack to (0, 1, 0) and vRight to (-1, 0, 0).
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(vUp, degrees);
    vBack = turn.rotatedVector(vBack).normalized();
    vRight = turn.rotatedVector(vRight).normalized();
}
