#ifndef QVTEXTURESTORE_H
#define QVTEXTURESTORE_H

#include <QHash>
#include <QOffscreenSurface>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWeakPointer>

class QImage;
class QOpenGLContext;
class QOpenGLTexture;
class QSurface;

// Textures for the bodies: the image mirrored as the geometry needs it, mipmapped, all other
// sampling settings at the texture class's defaults.
//
// A texture read from a file is made once per process and shared by every view: each view of
// every window would otherwise decode and upload the same thirteen images (the sky alone costs
// about half a second and 45 MB a copy). Shared textures are made in Qt's application-wide share
// context, which outlives every view, so a texture stays valid whichever view asked for it first
// and whichever lets it go last. The store lives as long as one of its textures is held.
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

    // Starts reading the images at paths, in the order the views will first ask for them, and
    // making their mipmap levels, on worker threads, so that this work overlaps the start-up of
    // the windows; fromFile takes the levels made this way instead of reading the file again.
    // The largest is read from the start; of the others a few at a time are read ahead, the next
    // once fromFile made a texture. Each is taken once, by the first fromFile of its path; one
    // asked for before its turn is read then. Only the first call reads ahead.
    static void prefetch(const QStringList &paths);

private:
    using Key = QPair<QString, int>;
    // Mipmap levels, the largest first, down to a single texel or to the first with a side of odd
    // length; the largest may keep the format it was read in.
    using Levels = QVector<QImage>;

    explicit QvTextureStore(QOpenGLContext *shareContext);

    Texture texture(const Key &key, const QSharedPointer<QvTextureStore> &self);
    void release(const Key &key, QOpenGLTexture *texture);

    static void startReading(const QString &path);
    static void readAhead();
    static QOpenGLTexture *textureOfFile(const QString &path, const Qt::Orientations &flips);
    static Levels readLevels(const QString &path, const Qt::Orientations &flips);
    static Levels takeLevels(const QString &path, const Qt::Orientations &flips);
    static Levels mipLevels(QImage image, const Qt::Orientations &flips);
    static bool halvesExactly(const QImage &level);
    static QImage textureRows(const QImage &level, const int &first, const int &count);
    static QVector<quint32> texelTable(const QImage &image);
    static int stripRows(const QImage &level);
    static QImage halved(const QImage &level);
    static QImage mirrored(QImage image, const Qt::Orientations &flips);
    static QOpenGLTexture *newTexture(Levels levels);
    static void finishLevels(QOpenGLTexture *texture, QImage level, int next);
    static void upload(QOpenGLTexture *texture, const int &level, const QImage &image);

    // Runs work with the share context current, then gives the thread its context back.
    template <typename Work>
    void inShareContext(Work work);

    QOpenGLContext *pShareContext; // Qt's; not owned
    QOffscreenSurface surface;     // the share context is made current on it
    QHash<Key, QWeakPointer<QOpenGLTexture>> textures;
};

#endif
