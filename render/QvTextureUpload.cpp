#include "render/QvTextureUpload.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTexture>
#include <algorithm>

// Levels larger than the driver takes are left out: Windows' own OpenGL 1.1 takes 1024 texels at
// most, which the sky's image exceeds four times, and would show no sky.
QOpenGLTexture *QvTextureUpload::newTexture(QvMipLevels::Levels levels)
{
    if (levels.isEmpty())
        return nullptr;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    while (limit > 0 && std::max(levels.first().width(), levels.first().height()) > limit) {
        if (levels.size() == 1)
            levels.append(QvMipLevels::halved(levels.first()));
        levels.removeFirst();
    }
    auto *texture = new QOpenGLTexture(QOpenGLTexture::Target2D);
    texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
    texture->setSize(levels.first().width(), levels.first().height());
    texture->setMipLevels(texture->maximumMipLevels()); // down to a single texel
    texture->setAutoMipMapGenerationEnabled(false);
    texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
    for (int level = 0; level < levels.size(); ++level)
        upload(texture, level, levels.at(level));
    if (levels.size() < texture->mipLevels())
        finishLevels(texture, levels.last(), levels.size());
    return texture;
}

// The levels below the last one given (an image with a side of odd length): the driver's own,
// made from that level, where it has mipmap generation (it comes with framebuffer objects);
// otherwise halved here all the same, an odd last row or column left out. The 2-D binding is put
// back.
void QvTextureUpload::finishLevels(QOpenGLTexture *texture, QImage level, int next)
{
    QOpenGLFunctions *functions = QOpenGLContext::currentContext()->functions();
    if (functions->hasOpenGLFeature(QOpenGLFunctions::Framebuffers)) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        texture->generateMipMaps(next - 1);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        return;
    }
    for (; next < texture->mipLevels(); ++next) {
        level = QvMipLevels::halved(level);
        upload(texture, next, level);
    }
}

// The level's texels strip by strip (a level already in the texture's format is read in place);
// the 2-D binding and the unpacking state are put back.
void QvTextureUpload::upload(QOpenGLTexture *texture, const int &level, const QImage &image)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    texture->bind();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4); // every row of four-byte texels starts 4-aligned
    const int rows = QvMipLevels::stripRows(image);
    for (int first = 0; first < image.height(); first += rows) {
        const QImage strip = QvMipLevels::textureRows(image, first, std::min(rows, image.height() - first));
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, first, strip.width(), strip.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        strip.constBits());
    }
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}
