#ifndef QVTEXTUREUPLOAD_H
#define QVTEXTUREUPLOAD_H

#include "render/QvMipLevels.h"

class QOpenGLTexture;

// A texture made in the current context from mipmap levels (QvMipLevels): RGBA, mipmapped down to
// a single texel, all other sampling settings at the texture class's defaults. The context's 2-D
// binding and unpacking state stay as they were.
class QvTextureUpload
{
public:
    QvTextureUpload() = delete;

    // Null for no levels. The levels that the texture does not get from these, below the last,
    // are made from the last one.
    static QOpenGLTexture *newTexture(QvMipLevels::Levels levels);

private:
    static void finishLevels(QOpenGLTexture *texture, QImage level, int next);
    static void upload(QOpenGLTexture *texture, const int &level, const QImage &image);
};

#endif
