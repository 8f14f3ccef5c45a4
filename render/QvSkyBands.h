#ifndef QVSKYBANDS_H
#define QVSKYBANDS_H

#include "render/QvProjection.h"

#include <QSize>
#include <QVector>

class QVector3D;
class QvCamera;

// Splits a view into horizontal bands by how it samples the texture of a sky sphere around the
// eye (GLU's sphere about the Z axis: s along the longitude, t along the latitude): bands where
// every pixel magnifies the texture, and the others.
//
// Where every pixel magnifies, a mipmapped minifying filter is never used, so a plain linear one
// gives the same pixels; llvmpipe then skips the level-of-detail work of every fragment. The
// level of detail is OpenGL's reference formula (the longer of the two per-pixel steps in
// texels), which llvmpipe's approximation never exceeds, with a margin for the facets.
class QvSkyBands
{
public:
    struct Band
    {
        int y;      // lowest row, counted from the bottom as glScissor counts [pixels]
        int height; // [pixels]
        bool magnified;
    };

    // The bands of a viewport of the given size in pixels under projection, from the bottom up;
    // neighbours differ in magnified. texture in texels; stacks of the sphere.
    static QVector<Band> split(const QvCamera &camera, const QvProjection &projection,
                               const QSize &viewport, const QSize &texture, int stacks);

private:
    QvSkyBands(const QvCamera &camera, const QvProjection &projection, const QSize &viewport,
               const QSize &texture, int stacks);

    bool rowMagnifies(int row) const;
    double texelsPerPixel(const QVector3D &direction) const;
    double poleSideCosine(double latitude) const;

    const QvCamera &camera;
    const QvProjection projection;
    const QSize viewSize;    // [pixels]
    const QSize textureSize; // [texels]
    const int iStacks;
};

#endif
