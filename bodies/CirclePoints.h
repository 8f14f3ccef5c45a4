#ifndef CIRCLEPOINTS_H
#define CIRCLEPOINTS_H

#include <QVector2D>
#include <QVector>

// A circle of the given radius about the origin as the bodies' orbit paths and rings draw it:
// 90 points, 4 degrees apart, counter-clockwise from +X.
QVector<QVector2D> circlePoints(const float &radius);

#endif
