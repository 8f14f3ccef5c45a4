#include "render/QvTextureStore.h"

#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTexture>
#include <QtConcurrent>
#include <QtEndian>
#include <algorithm>

namespace {
// The largest strip of a level converted at once [bytes]: on Linux, under the allocator's
// threshold for blocks of their own, which go back to the system as soon as they are freed.
const int kStripBytes = 512 * 1024;
// The mean of a and b, rounded half up, in each of the four bytes on its own: (a + b + 1) / 2
// is a | b less half of a ^ b, with no carry from one byte into the next.
quint32 halfUp(quint32 a, quint32 b)
{
    return (a | b) - (((a ^ b) & 0xfefefefeu) >> 1);
}
// The one store of the process while any of its textures is held.
QWeakPointer<QvTextureStore> gStore;
// The flips of the images read ahead: the spheres', which all images but the ring's need.
const Qt::Orientations kPrefetchFlips = Qt::Vertical;
// Images being read or read ahead of their first use, by path, mirrored by kPrefetchFlips.
QHash<QString, QFuture<QVector<QImage>>> gPrefetched;
// Images to read ahead next, in the order of their first use.
QStringList gQueued;
// How many images are read, or being read, ahead of their use at most, the largest among them
// while it is: enough to keep the two threads that read them busy, few enough that the memory each
// image gives back once its texture is made is taken up by the next one read rather than touched
// afresh (6,000 page faults fewer before the first frame at 1920x1080, against reading them all
// at once).
const int kReadAhead = 4;
// Only the first view's images are read ahead.
bool gReadAheadStarted = false;
} // namespace

QvTextureStore::QvTextureStore(QOpenGLContext *shareContext)
    : pShareContext(shareContext)
{
    surface.setFormat(pShareContext->format());
    surface.create();
}

QvTextureStore::Texture QvTextureStore::fromImage(const QImage &image, const Qt::Orientations &flips)
{
    return Texture(newTexture(mipLevels(image, flips)));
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
    QOpenGLTexture *made = newTexture(takeLevels(path, flips));
    readAhead();
    return made;
}

void QvTextureStore::release(const Key &key, QOpenGLTexture *texture)
{
    inShareContext([texture] { delete texture; });
    textures.remove(key);
}

void QvTextureStore::prefetch(const QStringList &paths)
{
    if (gReadAheadStarted)
        return;
    gReadAheadStarted = true;
    QStringList queue = paths;
    queue.removeDuplicates();
    // The largest image takes longest to read: it is read from the start, beside the rest.
    const auto larger = [](const QString &a, const QString &b) { return QFileInfo(a).size() < QFileInfo(b).size(); };
    const auto largest = std::max_element(queue.begin(), queue.end(), larger);
    if (largest != queue.end())
        startReading(queue.takeAt(int(largest - queue.begin())));
    gQueued = queue;
    readAhead();
}

void QvTextureStore::startReading(const QString &path)
{
    gPrefetched.insert(path, QtConcurrent::run(&QvTextureStore::readLevels, path, kPrefetchFlips));
}

// The next images in the queue, up to kReadAhead read or being read and not yet taken.
void QvTextureStore::readAhead()
{
    while (gPrefetched.size() < kReadAhead && !gQueued.isEmpty())
        startReading(gQueued.takeFirst());
}

QvTextureStore::Levels QvTextureStore::readLevels(const QString &path, const Qt::Orientations &flips)
{
    return mipLevels(QImage(path), flips);
}

// Levels read ahead are mirrored as the spheres need them; asked for with other flips, they are
// mirrored once more by the difference.
QvTextureStore::Levels QvTextureStore::takeLevels(const QString &path, const Qt::Orientations &flips)
{
    if (gQueued.removeOne(path) || !gPrefetched.contains(path))
        return readLevels(path, flips);
    Levels levels = gPrefetched.take(path).result();
    const Qt::Orientations difference(int(flips) ^ int(kPrefetchFlips));
    if (difference) {
        for (QImage &level : levels)
            level = mirrored(std::move(level), difference);
    }
    return levels;
}

// The image mirrored as flips say, then halved level by level down to a single texel. Made here
// rather than by the driver, which on llvmpipe compiles a shader for it in each context, 0.1 s the
// first time, in the thread that draws. An image of fewer bytes a texel than the texture's four
// (the sky's palette, the Moon's greys) keeps its format, and is converted a strip at a time as
// it is halved and uploaded: at full size the sky would take 32 MB more, in fresh pages, while
// the first frame waits.
QvTextureStore::Levels QvTextureStore::mipLevels(QImage image, const Qt::Orientations &flips)
{
    Levels levels;
    if (image.isNull())
        return levels;
    if (image.depth() >= 32)
        image = std::move(image).convertToFormat(QImage::Format_RGBA8888);
    levels.append(mirrored(std::move(image), flips));
    while (halvesExactly(levels.last()))
        levels.append(halved(levels.last()));
    return levels;
}

// Whether the next level below this one is the mean of each two by two of its texels, as the
// driver makes it. Across a side of odd length other than 1 the driver's next level samples
// between this one's texels instead, and so it makes the levels from there on itself (newTexture).
bool QvTextureStore::halvesExactly(const QImage &level)
{
    const auto halvesEvenly = [](int side) { return side == 1 || side % 2 == 0; };
    return (level.width() > 1 || level.height() > 1) && halvesEvenly(level.width()) && halvesEvenly(level.height());
}

// Rows first to first + count of level as the texture takes its texels: the level's own rows
// where it is in that format, otherwise a converted copy of them. A strip is small enough that
// each reuses the memory of the last rather than touching fresh pages.
QImage QvTextureStore::textureRows(const QImage &level, const int &first, const int &count)
{
    if (level.format() == QImage::Format_RGBA8888)
        return QImage(level.constScanLine(first), level.width(), count, level.bytesPerLine(), level.format());
    const QVector<quint32> table = texelTable(level);
    const quint32 *texelOf = table.constData();
    QImage rows(level.width(), count, QImage::Format_RGBA8888);
    for (int y = 0; y < count; ++y) {
        const uchar *value = level.constScanLine(first + y);
        quint32 *texel = reinterpret_cast<quint32 *>(rows.scanLine(y));
        std::transform(value, value + rows.width(), texel, [texelOf](uchar v) { return texelOf[v]; });
    }
    return rows;
}

// The texel, in the texture's byte order, of each value of an image of one byte a texel: a grey,
// or a palette entry as Qt converts one (an index past the palette is transparent black; an image
// without a palette reads as greys). One table lookup a texel, where Qt's conversion to RGBA
// passes over the rows twice: the sky's 8 million texels are converted for halving and again for
// uploading, before the first frame.
QVector<quint32> QvTextureStore::texelTable(const QImage &image)
{
    QVector<QRgb> colours = image.colorTable();
    if (image.format() == QImage::Format_Grayscale8 || colours.isEmpty()) {
        colours.resize(256);
        for (int i = 0; i < 256; ++i)
            colours[i] = qRgb(i, i, i);
    }
    QVector<quint32> table(256, 0);
    for (int i = 0; i < std::min(256, colours.size()); ++i) {
        const QRgb c = colours.at(i);
        table[i] = qToLittleEndian(quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16
                                   | quint32(qAlpha(c)) << 24);
    }
    return table;
}

int QvTextureStore::stripRows(const QImage &level)
{
    return std::max(1, kStripBytes / (4 * level.width()));
}

// Half the size each way, but not below one texel; each texel the mean of the two by two it
// covers (OpenGL's box filter), channel by channel: the mean of each row's pair, then of the two
// rows, each rounded half up. That is how llvmpipe makes its own mipmaps of a level with even
// sides, texel for texel, so the picture stays as it was. An odd last row or column is left out.
// The four channels of a texel are averaged at once in one 32-bit word, with 40 % fewer
// instructions than channel by channel: the first frame waits for the sky's levels.
QImage QvTextureStore::halved(const QImage &level)
{
    const int stepX = level.width() > 1 ? 1 : 0; // texels to the right-hand texel of a pair
    const int stepY = level.height() > 1 ? 1 : 0;
    QImage half(std::max(1, level.width() / 2), std::max(1, level.height() / 2), QImage::Format_RGBA8888);
    const int halfRows = std::max(1, stripRows(level) / 2);
    const int width = half.width();
    for (int first = 0; first < half.height(); first += halfRows) {
        const int rows = std::min(halfRows, half.height() - first);
        const QImage strip = textureRows(level, 2 * first, std::min(2 * rows, level.height() - 2 * first));
        for (int y = 0; y < rows; ++y) {
            const quint32 *top = reinterpret_cast<const quint32 *>(strip.constScanLine(2 * y));
            const quint32 *bottom = reinterpret_cast<const quint32 *>(strip.constScanLine(2 * y + stepY));
            quint32 *texel = reinterpret_cast<quint32 *>(half.scanLine(first + y));
            for (int x = 0; x < width; ++x, top += 2 * stepX, bottom += 2 * stepX)
                texel[x] = halfUp(halfUp(top[0], top[stepX]), halfUp(bottom[0], bottom[stepX]));
        }
    }
    return half;
}

// An image held only here is mirrored in place, without a copy.
QImage QvTextureStore::mirrored(QImage image, const Qt::Orientations &flips)
{
    return std::move(image).mirrored(flips.testFlag(Qt::Horizontal), flips.testFlag(Qt::Vertical));
}

// Null for no levels. Levels larger than the driver takes are left out: Windows' own OpenGL 1.1
// takes 1024 texels at most, which the sky's image exceeds four times, and would show no sky.
QOpenGLTexture *QvTextureStore::newTexture(Levels levels)
{
    if (levels.isEmpty())
        return nullptr;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    while (limit > 0 && std::max(levels.first().width(), levels.first().height()) > limit) {
        if (levels.size() == 1)
            levels.append(halved(levels.first()));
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

// The levels below the last one made here (an image with a side of odd length): the driver's own,
// made from that level, where it has mipmap generation (it comes with framebuffer objects);
// otherwise halved here all the same, an odd last row or column left out. The 2-D binding is put
// back.
void QvTextureStore::finishLevels(QOpenGLTexture *texture, QImage level, int next)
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
        level = halved(level);
        upload(texture, next, level);
    }
}

// The level's texels strip by strip (a level already in the texture's format is read in place);
// the 2-D binding and the unpacking state are put back.
void QvTextureStore::upload(QOpenGLTexture *texture, const int &level, const QImage &image)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    texture->bind();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4); // every row of four-byte texels starts 4-aligned
    const int rows = stripRows(image);
    for (int first = 0; first < image.height(); first += rows) {
        const QImage strip = textureRows(image, first, std::min(rows, image.height() - first));
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, first, strip.width(), strip.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        strip.constBits());
    }
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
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
