#include "render/QvSkyBands.h"

#include "render/Pi.h"
#include "render/QvCamera.h"

#include <QVector3D>
#include <algorithm>
#include <cmath>

namespace {
const int kBandRows = 16;        // rows decided together [pixels]
const int kColumnSamples = 33;   // points along a row, both ends included
// Where a pixel is deemed to magnify: below one texel per pixel by the chord-against-arc error
// of the facets (under 0.3% at 25 slices) and the curvature missed between the points sampled.
const double kMagnifiedBelow = 0.95; // [texels per pixel]
} // namespace

QvSkyBands::QvSkyBands(const QvCamera &camera, const QvProjection &projection, const QSize &viewport,
                       const QSize &texture, int stacks)
    : camera(camera)
    , projection(projection)
    , viewSize(viewport)
    , textureSize(texture)
    , iStacks(stacks)
{
}

QVector<QvSkyBands::Band> QvSkyBands::split(const QvCamera &camera, const QvProjection &projection,
                                            const QSize &viewport, const QSize &texture, int stacks)
{
    QVector<Band> bands;
    if (viewport.isEmpty() || texture.isEmpty() || stacks < 1)
        return bands;
    const QvSkyBands sky(camera, projection, viewport, texture, stacks);
    for (int y = 0; y < viewport.height(); y += kBandRows) {
        const int height = std::min(kBandRows, viewport.height() - y);
        const bool magnified = sky.rowMagnifies(y) && sky.rowMagnifies(y + height - 1);
        if (!bands.isEmpty() && bands.last().magnified == magnified)
            bands.last().height += height;
        else
            bands.append(Band{y, height, magnified});
    }
    return bands;
}

// Sampled at pixel centres along the row, in the field of the projection at unit distance.
bool QvSkyBands::rowMagnifies(int row) const
{
    const double width = viewSize.width();
    const double v = (2.0 * (row + 0.5) / viewSize.height() - 1.0) * projection.getHalfHeight();
    const QVector3D up = camera.getUp() * float(v) - camera.getBack();
    for (int i = 0; i < kColumnSamples; ++i) {
        const double column = i * (width - 1.0) / (kColumnSamples - 1);
        const double u = (2.0 * (column + 0.5) / width - 1.0) * projection.getHalfWidth();
        if (texelsPerPixel(camera.getRight() * float(u) + up) >= kMagnifiedBelow)
            return false;
    }
    return true;
}

// One pixel moves the direction by the field's width over the view's along the camera's right or
// up axis (pixels are square: its height over the view's is the same). Along the
// longitude, a facet keeps the texel spacing of its ring nearer the pole across its whole
// height, so the longitude step is scaled to that ring's radius.
double QvSkyBands::texelsPerPixel(const QVector3D &direction) const
{
    const double x = direction.x();
    const double y = direction.y();
    const double z = direction.z();
    const double radial = std::sqrt(x * x + y * y);
    const double length = std::sqrt(x * x + y * y + z * z);
    const double ringCosine = poleSideCosine(std::atan2(z, radial));
    if (radial <= 0.0 || ringCosine <= 0.0)
        return HUGE_VAL;
    const double step = 2.0 * projection.getHalfWidth() / viewSize.width();
    const double sPerRadian = textureSize.width() / (2.0 * kFullPi);
    const double tPerRadian = textureSize.height() / kFullPi;
    double largestSquare = 0.0;
    for (const QVector3D &axis : {camera.getRight(), camera.getUp()}) {
        const double ds = sPerRadian * step * (x * axis.y() - y * axis.x()) / (radial * length * ringCosine);
        const double dt = tPerRadian * step * (radial * radial * axis.z() - z * (x * axis.x() + y * axis.y()))
                          / (radial * length * length);
        largestSquare = std::max(largestSquare, ds * ds + dt * dt);
    }
    return std::sqrt(largestSquare);
}

// The cosine of the latitude of the stack boundary on the pole side of latitude [radians]:
// stacks divide the half-turn from pole to pole evenly; zero for a stack that ends at a pole.
double QvSkyBands::poleSideCosine(double latitude) const
{
    const double stack = kFullPi / iStacks;
    const double fromPole = kFullPi / 2.0 - std::fabs(latitude);
    return std::sin(std::floor(fromPole / stack) * stack);
}
