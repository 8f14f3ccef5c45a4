#ifndef QVFRUSTUM_H
#define QVFRUSTUM_H

#include <QVector4D>

class QVector3D;

// The part of the scene that the current projection and modelview matrices show, as the six
// planes that bound it; read from the context current when made.
class QvFrustum
{
public:
    QvFrustum();

    // True when no point within the radius of the centre can reach the view: such a body gives
    // no pixel, and drawing it would only cost its vertices' work.
    bool excludes(const QVector3D &centre, const float &radius) const;

private:
    QVector4D planes[6]; // inside where a x + b y + c z + d >= 0
};

#endif
