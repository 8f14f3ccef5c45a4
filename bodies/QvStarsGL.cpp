#include "bodies/QvStarsGL.h"

#include "render/QvScene.h"
#include "render/QvSkyBands.h"

#include <QOpenGLTexture>
#include <QRegion>
#include <qopengl.h>
#include <algorithm>

namespace {

// Band by band, each scissored to its rows less the part that another window covers; where every
// pixel magnifies the texture, with its plain linear minifying filter, which gives the same pixels
// at less cost (see QvSkyBands). The texture's own filter is put back after: other views draw
// with the same texture.
template <typename Draw>
void drawInBands(const QVector<QvSkyBands::Band> &bands, const GLint *viewport, const QRect &covered,
                 QOpenGLTexture *texture, Draw draw)
{
    const QOpenGLTexture::Filter own = texture ? texture->minificationFilter() : QOpenGLTexture::Linear;
    // A scene drawn in a box of the frame (the close-up) has the box scissored already.
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    for (const QvSkyBands::Band &band : bands) {
        if (texture)
            texture->setMinificationFilter(band.magnified ? QOpenGLTexture::Linear : own);
        const QRegion rows(viewport[0], viewport[1] + band.y, viewport[2], band.height);
        for (const QRect &part : rows.subtracted(covered)) {
            glScissor(part.x(), part.y(), part.width(), part.height());
            draw();
        }
    }
    glPopAttrib();
    if (texture)
        texture->setMinificationFilter(own);
}

} // namespace

QvStarsGL::QvStarsGL(QvScene *scene)
    : QvPlanetGL(scene, BodyCatalogue::sky, QStringLiteral(":/texture/starfield.png"))
    , pScene(scene)
{
    bSeenFromOutside = false; // the eye is at its centre
}

void QvStarsGL::draw()
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // Unlit, the sky is drawn in white, so its pixels are its texels: taken as they are rather
    // than times white, they come out the same, and llvmpipe spares the colour's interpolation
    // and product at every pixel of the screen.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const QVector3D eye = pScene->getEye();
    glPushMatrix();
    glTranslatef(eye.x(), eye.y(), eye.z());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    QVector<QvSkyBands::Band> bands =
        pTexture ? QvSkyBands::split(pScene->getCamera(), pScene->getProjection(),
                                     QSize(viewport[2], viewport[3]),
                                     QSize(pTexture->width(), pTexture->height()), getSlices())
                 : QVector<QvSkyBands::Band>();
    const auto magnified = [](const QvSkyBands::Band &band) { return band.magnified; };
    if (std::any_of(bands.cbegin(), bands.cend(), magnified) || !covered.isEmpty()) {
        if (bands.isEmpty())
            bands.append(QvSkyBands::Band{0, viewport[3], false});
        // The covered part in OpenGL's window coordinates, which count rows from the bottom.
        const QRect coveredRows(viewport[0] + covered.x(), viewport[1] + viewport[3] - 1 - covered.bottom(),
                                covered.width(), covered.height());
        drawInBands(bands, viewport, coveredRows, pTexture.data(), [this] { QvPlanetGL::draw(); });
    } else {
        QvPlanetGL::draw();
    }
    glPopMatrix();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void QvStarsGL::setCovered(const QRect &rect)
{
    covered = rect;
}
