#include "render/QvFrustum.h"

#include <QMatrix4x4>
#include <QVector3D>
#include <qopengl.h>

namespace {
// Beyond rounding: a body is left out only when it lies this much further out than its radius.
const float kMargin = 1.01f;

QMatrix4x4 currentMatrix(GLenum which)
{
    GLfloat values[16];
    glGetFloatv(which, values);
    // OpenGL keeps its matrices column by column; QMatrix4x4 takes them row by row.
    return QMatrix4x4(values).transposed();
}
} // namespace

// The planes of the clip volume, -w <= x, y, z <= w, in scene coordinates: each is the last row
// of the combined matrix plus or less one of the first three.
QvFrustum::QvFrustum()
{
    const QMatrix4x4 clip = currentMatrix(GL_PROJECTION_MATRIX) * currentMatrix(GL_MODELVIEW_MATRIX);
    for (int axis = 0; axis < 3; ++axis) {
        planes[2 * axis] = clip.row(3) + clip.row(axis);
        planes[2 * axis + 1] = clip.row(3) - clip.row(axis);
    }
}

bool QvFrustum::excludes(const QVector3D &centre, const float &radius) const
{
    for (const QVector4D &plane : planes) {
        const float distance = QVector4D::dotProduct(plane, QVector4D(centre, 1.0f));
        if (distance < -kMargin * radius * plane.toVector3D().length())
            return true;
    }
    return false;
}
