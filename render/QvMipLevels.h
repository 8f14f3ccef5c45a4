#ifndef QVMIPLEVELS_H
#define QVMIPLEVELS_H

#include <QImage>
#include <QVector>
#include <qnamespace.h>

// The image arithmetic of the textures: an image mirrored as the geometry needs it and halved into
// the levels of a mipmapped texture, texel for texel as the driver makes its own, and its rows in
// the texture's format (four bytes a texel, RGBA), a strip at a time. Pure image work, done on any
// thread, with no OpenGL.
class QvMipLevels
{
public:
    // Mipmap levels, the largest first. The largest may keep the format it was read in.
    using Levels = QVector<QImage>;

    QvMipLevels() = delete;

    // The image mirrored as flips say, then halved for as long as halving is exact (see
    // halvesExactly): down to a single texel for an image whose sides are powers of two, otherwise
    // to the first level with a side of odd length, below which the texture's maker finishes the
    // levels (QvTextureUpload). No levels for a null image.
    static Levels of(QImage image, const Qt::Orientations &flips);

    // Whether the next level below this one is the mean of each two by two of its texels, as the
    // driver makes it: both sides even, or 1, and not a single texel already.
    static bool halvesExactly(const QImage &level);
    // Half the size each way, but not below one texel; each texel the mean of those it covers.
    static QImage halved(const QImage &level);
    // An image held only by the caller is mirrored in place, without a copy.
    static QImage mirrored(QImage image, const Qt::Orientations &flips);

    // Rows first to first + count of level as the texture takes its texels.
    static QImage textureRows(const QImage &level, const int &first, const int &count);
    // How many rows of level make one strip.
    static int stripRows(const QImage &level);

private:
    static QVector<quint32> texelTable(const QImage &image);
};

#endif
