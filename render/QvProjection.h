#ifndef QVPROJECTION_H
#define QVPROJECTION_H

class QSize;

// The perspective a scene is drawn with, as glFrustum takes it: the eye at the origin looking
// along -Z, the field centred on that axis, between a near plane 0.1 ahead and a far one.
class QvProjection
{
public:
    // 90 degrees across, and as high as the viewport's shape makes it: the close-up's box, whose
    // body is framed across its width. A viewport of no width is taken as one pixel wide, which
    // keeps the field finite.
    static QvProjection acrossRightAngle(const QSize &viewport);
    // The view of the whole system. Its picture was drawn for a 4:3 screen, 90 degrees across and
    // 73.7 up, on which the camera's distance (QtSolar1) makes the featured orbit fill it: a 4:3
    // viewport keeps that field exactly. Any other shape shows that picture with a margin around
    // it, and as much more of the scene across (a wider viewport) or up and down (a narrower one)
    // as its shape has room for. Kept at 90 degrees across, a 16:9 screen lost the near side of
    // the orbit off its bottom edge, behind the clock. The margin is for Pluto's tilted orbit,
    // whose raised side runs under the close-up's box even at 4:3.
    static QvProjection framingFourByThree(const QSize &viewport);

    // Half the field's width and height at unit distance ahead of the eye: the tangents of half
    // the angles of view.
    double getHalfWidth() const;
    double getHalfHeight() const;

    // Multiplies the frustum onto the current matrix.
    void load() const;

private:
    QvProjection(const double &right, const double &top);

    double dRight; // half the field's width on the near plane [scene units]
    double dTop;   // half its height there [scene units]
};

#endif
