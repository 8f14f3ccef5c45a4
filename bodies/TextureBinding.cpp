/*
 * Works on the current OpenGL context, which must be current at destruction as well.
 */
#include "bodies/TextureBinding.h"

#include <QOpenGLTexture>
#include <qopengl.h>

TextureBinding::TextureBinding(const QvTextureStore::Texture &texture)
{
    if (texture)
        texture->bind();
    else
        glDisable(GL_TEXTURE_2D);
}

TextureBinding::~TextureBinding()
{
    glEnable(GL_TEXTURE_2D);
}
