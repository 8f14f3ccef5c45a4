#include "render/QvProjection.h"

#include <QSize>
#include <qopengl.h>
#include <algorithm>

namespace {
const double kNearPlane = 0.1; // [scene units]; the half-width there of a field 90 degrees across
const double kFarPlane = 1e10; // [scene units]
// The shape the picture was drawn for, width to height.
const int kDrawnWidth = 4;
const int kDrawnHeight = 3;
// On any other shape the 4:3 field, widened by this factor both ways: enough for the featured
// orbit to stay clear of every panel on every shape from 9:16 to 32:9, Pluto's tilted one
// included, which at 4:3 itself runs under the close-up's box and the clock. With 1.15 its raised
// side still ran under the close-up on a 3:2 screen.
const double kOtherShapeMargin = 1.17;
} // namespace

QvProjection::QvProjection(const double &right, const double &top)
    : dRight(right)
    , dTop(top)
{
}

QvProjection QvProjection::acrossRightAngle(const QSize &viewport)
{
    return QvProjection(kNearPlane, (kNearPlane * viewport.height()) / std::max(viewport.width(), 1));
}

QvProjection QvProjection::framingFourByThree(const QSize &viewport)
{
    const int width = std::max(viewport.width(), 1);
    const int height = std::max(viewport.height(), 1);
    if (kDrawnHeight * width == kDrawnWidth * height)
        return acrossRightAngle(viewport);
    const double right = kOtherShapeMargin * kNearPlane;
    if (kDrawnHeight * width < kDrawnWidth * height)
        return QvProjection(right, (right * height) / width);
    const double top = (right * kDrawnHeight) / kDrawnWidth;
    return QvProjection((top * width) / height, top);
}

double QvProjection::getHalfWidth() const { return dRight / kNearPlane; }
double QvProjection::getHalfHeight() const { return dTop / kNearPlane; }

void QvProjection::load() const
{
    glFrustum(-dRight, dRight, -dTop, dTop, kNearPlane, kFarPlane);
}
