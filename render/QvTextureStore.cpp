#include "render/QvTextureStore.h"

#include <QDir>
#include <QFuture>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTexture>
#include <QtConcurrent>

namespace {
// The one store of the process while any of its textures is held.
QWeakPointer<QvTextureStore> gStore;
// Images being read or read ahead of their first use, by path.
QHash<QString, QFuture<QImage>> gPrefetched;
} // namespace

QvTextureStore::QvTextureStore(QOpenGLContext *shareContext)
    : pShareContext(shareContext)
{
    surface.setFormat(pShareContext->format());
    surface.create();
}

QvTextureStore::Texture QvTextureStore::fromImage(const QImage &image, const Qt::Orientations &flips)
{
    if (image.isNull())
        return Texture();
    return Texture(newTexture(image, flips));
}

QvTextureStore::Texture QvTextureStore::fromFile(const QString &path, const Qt::Orientations &flips)
{
    QOpenGLContext *shareContext = QOpenGLContext::globalShareContext();
    if (!shareContext)
        return fromImage(takeImage(path), flips);
    QSharedPointer<QvTextureStore> store = gStore.toStrongRef();
    if (!store) {
        store.reset(new QvTextureStore(shareContext));
        gStore = store;
    }
    return store->texture(Key(path, int(flips)), store);
}

QvTextureStore::Texture QvTextureStore::texture(const Key &key, const QSharedPointer<QvTextureStore> &self)
{
    Texture texture = textures.value(key).toStrongRef();
    if (texture)
        return texture;
    QImage image = takeImage(key.first);
    if (image.isNull())
        return Texture();
    QOpenGLTexture *made = nullptr;
    inShareContext([&] {
        made = newTexture(std::move(image), Qt::Orientations(key.second));
        // Other contexts see a shared object complete only once the one that made it finished.
        pShareContext->functions()->glFinish();
    });
    // The deleter holds the store, and with it the share context's surface, until the last
    // view lets the texture go.
    texture = Texture(made, [self, key](QOpenGLTexture *texture) { self->release(key, texture); });
    textures.insert(key, texture);
    return texture;
}

void QvTextureStore::release(const Key &key, QOpenGLTexture *texture)
{
    inShareContext([texture] { delete texture; });
    textures.remove(key);
}

void QvTextureStore::prefetch(const QString &folder)
{
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Size | QDir::Reversed);
    // The largest, which takes longest, first; the rest smallest first, so that as many as can be
    // are ready when the views start asking for them.
    if (!files.isEmpty())
        files.move(files.size() - 1, 0);
    for (const QFileInfo &file : files) {
        const QString path = file.filePath();
        if (!gPrefetched.contains(path))
            gPrefetched.insert(path, QtConcurrent::run(&QvTextureStore::readImage, path));
    }
}

// Converted here already, where it costs no time of the thread that draws: the texture takes
// its texels in this format.
QImage QvTextureStore::readImage(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_RGBA8888);
}

QImage QvTextureStore::takeImage(const QString &path)
{
    if (!gPrefetched.contains(path))
        return readImage(path);
    return gPrefetched.take(path).result();
}

// An image held only here is mirrored in place, without a copy.
QOpenGLTexture *QvTextureStore::newTexture(QImage image, const Qt::Orientations &flips)
{
    return new QOpenGLTexture(std::move(image).mirrored(flips.testFlag(Qt::Horizontal), flips.testFlag(Qt::Vertical)),
                              QOpenGLTexture::GenerateMipMaps);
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
