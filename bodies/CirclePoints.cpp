/*
 * Samples a circle at equal angles, leaving callers to close it.
 */
#include "bodies/CirclePoints.h"

#include "render/Pi.h"

#include <cmath>

namespace {
const int kPointCount = 90;
} // namespace

QVector<QVector2D> circlePoints(const float &radius)
{
    QVector<QVector2D> points(kPointCount);
    for (int i = 0; i < kPointCount; ++i) {
        // The last i is 89, at 356 degrees, so point 0 is not repeated.
        const double theta = i * (2.0 * kPi) / kPointCount;
        points[i] = QVector2D(float(radius * std::cos(theta)), float(radius * std::sin(theta)));
    }
    return points;
}
