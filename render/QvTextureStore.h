#ifndef QVTEXTURESTORE_H
#define QVTEXTURESTORE_H

#include <QHash>
#include <QOffscreenSurface>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

class QImage;
class QOpenGLContext;
class QOpenGLTexture;
class QSurface;

// Textures for the bodies: the image mirrored as the geometry needs it, mipmapped, all other
// sampling settings at the texture class's defaults (QvMipLevels makes the levels,
// QvTextureUpload the texture).
//
// A texture read from a file is made once per process and shared by every view: each view of
// every window would otherwise decode and upload the same thirteen images (the sky alone costs
// about half a second and 45 MB a copy). Shared textures are made in Qt's application-wide share
// context, which outlives every view, so a texture stays valid whichever view asked for it first
// and whichever lets it go last. The store is owned by the holders of its textures: it lives as
// long as one of them is held, and the next one asked for makes a store afresh.
class QvTextureStore
{
public:
    using Texture = QSharedPointer<QOpenGLTexture>;

    // A texture of the current context's share group alone; null for a null image.
    static Texture fromImage(const QImage &image, const Qt::Orientations &flips);

    // The shared texture of the image at path; null if it cannot be read. Without an
    // application-wide share context (Qt::AA_ShareOpenGLContexts unset) every call makes a
    // texture of the current context's own.
    static Texture fromFile(const QString &path, const Qt::Orientations &flips);

    // Starts reading the images at paths on worker threads (QvImageReadAhead), in the order the
    // views will first ask for them, so that this work overlaps the start-up of the windows;
    // fromFile takes the images read this way instead of reading the file again. Only the first
    // call reads ahead.
    static void prefetch(const QStringList &paths);

private:
    using Key = QPair<QString, int>;

    explicit QvTextureStore(QOpenGLContext *shareContext);

    Texture texture(const Key &key, const QSharedPointer<QvTextureStore> &self);
    void release(const Key &key, QOpenGLTexture *texture);

    static QOpenGLTexture *textureOfFile(const QString &path, const Qt::Orientations &flips);

    // Runs work with the share context current, then gives the thread its context back.
    template <typename Work>
    void inShareContext(Work work);

    QOpenGLContext *pShareContext; // Qt's; not owned
    QOffscreenSurface surface;     // the share context is made current on it
    QHash<Key, QWeakPointer<QOpenGLTexture>> textures;
};

#endif
