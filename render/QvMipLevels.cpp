#include "render/QvMipLevels.h"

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
} // namespace

// Made here rather than by the driver, which on llvmpipe compiles a shader for it in each context,
// 0.1 s the first time, in the thread that draws. An image of fewer bytes a texel than the
// texture's four (the sky's palette, the Moon's greys) keeps its format, and is converted a strip
// at a time as it is halved and uploaded: at full size the sky would take 32 MB more, in fresh
// pages, while the first frame waits.
QvMipLevels::Levels QvMipLevels::of(QImage image, const Qt::Orientations &flips)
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

// Across a side of odd length other than 1 the driver's next level samples between this one's
// texels instead, which halving here does not do.
bool QvMipLevels::halvesExactly(const QImage &level)
{
    const auto halvesEvenly = [](int side) { return side == 1 || side % 2 == 0; };
    return (level.width() > 1 || level.height() > 1) && halvesEvenly(level.width()) && halvesEvenly(level.height());
}

// A strip is small enough that each reuses the memory of the last rather than touching fresh
// pages: the level's own rows where it is in the texture's format, otherwise a converted copy.
QImage QvMipLevels::textureRows(const QImage &level, const int &first, const int &count)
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
QVector<quint32> QvMipLevels::texelTable(const QImage &image)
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

int QvMipLevels::stripRows(const QImage &level)
{
    return std::max(1, kStripBytes / (4 * level.width()));
}

// Each texel the mean of the two by two it covers (OpenGL's box filter), channel by channel: the
// mean of each row's pair, then of the two rows, each rounded half up. That is how llvmpipe makes
// its own mipmaps of a level with even sides, texel for texel, so the picture stays as it was. An
// odd last row or column is left out. The four channels of a texel are averaged at once in one
// 32-bit word, with 40 % fewer instructions than channel by channel: the first frame waits for the
// sky's levels.
QImage QvMipLevels::halved(const QImage &level)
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

QImage QvMipLevels::mirrored(QImage image, const Qt::Orientations &flips)
{
    return std::move(image).mirrored(flips.testFlag(Qt::Horizontal), flips.testFlag(Qt::Vertical));
}
