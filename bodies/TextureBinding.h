#ifndef TEXTUREBINDING_H
#define TEXTUREBINDING_H

#include "render/QvTextureStore.h"

// A body's or a ring's texture bound for as long as the binding lives, texturing on again after.
// Without a texture (an image that could not be read) texturing is off instead: binding nothing
// would leave the texture of whatever was drawn before on it, so it is drawn plain.
class TextureBinding
{
public:
    explicit TextureBinding(const QvTextureStore::Texture &texture);
    ~TextureBinding();

    TextureBinding(const TextureBinding &) = delete;
    TextureBinding &operator=(const TextureBinding &) = delete;
};

#endif
