#include "render/QvTextureStore.h"

#include "render/QvImageReadAhead.h"
#include "render/QvMipLevels.h"
#include "render/QvTextureUpload.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTexture>

namespace {
// The one store of the process while any of its textures is held.
QWeakPointer<QvTextureStore> gStore;
} // namespace

QvTextureStore::QvTextureStore(QOpenGLContext *shareContext)
    : pShareContext(shareContext)
{
    surface.setFormat(pShareContext->format());
    surface.create();
}

QvTextureStore::Texture QvTextureStore::fromImage(const QImage &image, const Qt::Orientations &flips)
{
    return Texture(QvTextureUpload::newTexture(QvMipLevels::of(image, flips)));
}

QvTextureStore::Texture QvTextureStore::fromFile(const QString &path, const Qt::Orientations &flips)
{
    QOpenGLContext *shareContext = QOpenGLContext::globalShareContext();
    if (!shareContext)
        return Texture(textureOfFile(path, flips));
    QSharedPointer<QvTextureStore> store = gStore.toStrongRef();
    if (!store) {
        store.reset(new QvTextureStore(shareContext));
        gStore = store;
    }
    return store->texture(Key(path, int(flips)), store);
}

void QvTextureStore::prefetch(const QStringList &paths)
{
    QvImageReadAhead::ofProcess().start(paths);
}

QvTextureStore::Texture QvTextureStore::texture(const Key &key, const QSharedPointer<QvTextureStore> &self)
{
    Texture texture = textures.value(key).toStrongRef();
    if (texture)
        return texture;
    QOpenGLTexture *made = nullptr;
    inShareContext([&] {
        made = textureOfFile(key.first, Qt::Orientations(key.second));
        // Other contexts see a shared object complete only once the one that made it finished.
        if (made)
            pShareContext->functions()->glFinish();
    });
    if (!made)
        return Texture();
    // The deleter holds the store, and with it the share context's surface, until the last
    // view lets the texture go.
    texture = Texture(made, [self, key](QOpenGLTexture *texture) { self->release(key, texture); });
    textures.insert(key, texture);
    return texture;
}

// The texture of the image at path in the current context; null if it cannot be read. Its images
// are freed before the next image is read ahead, which takes up their memory.
QOpenGLTexture *QvTextureStore::textureOfFile(const QString &path, const Qt::Orientations &flips)
{
    QvImageReadAhead &readAhead = QvImageReadAhead::ofProcess();
    QOpenGLTexture *made = QvTextureUpload::newTexture(readAhead.take(path, flips));
    readAhead.readNext();
    return made;
}

void QvTextureStore::release(const Key &key, QOpenGLTexture *texture)
{
    inShareContext([texture] { delete texture; });
    textures.remove(key);
}

template <typename Work>
void QvTextureStore::inShareContext(Work work)
{
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    pShareContext->makeCurrent(&surface);
    work();
    if (previous)
        previous->makeCurrent(previousSurface);
    else
        pShareContext->doneCurrent();
}
