#include "render/QvOverlayGL.h"

#include "render/QvScene.h"

#include <QOpenGLWindow>

namespace {
// [pixels] The image is cut into squares this large at most (every OpenGL driver takes textures
// of 64 texels), each cropped to what is not transparent in it: the close-up's frame and heading
// leave most of their image clear, which is then neither stored nor blended.
const int kTileEdge = 64;

// The least power of two not below n.
int powerOfTwoAbove(int n)
{
    int power = 1;
    while (power < n)
        power *= 2;
    return power;
}
} // namespace

QvOverlayGL::QvOverlayGL(QOpenGLWindow *window)
    : pWindow(window)
{
}

QvOverlayGL::~QvOverlayGL()
{
    if (!tiles.isEmpty()) {
        pWindow->makeCurrent();
        releaseTiles();
    }
}

void QvOverlayGL::drawPanel(const QRect &place, const QString &content,
                            const std::function<void(QImage &)> &paint, const double &opacity)
{
    if (image.size() != place.size() || content != sContent) {
        QImage panel = QvScene::newPanelImage(place.size());
        if (!panel.isNull())
            paint(panel);
        setImage(panel);
        sContent = content;
    }
    draw(place.topLeft(), opacity);
}

void QvOverlayGL::forget()
{
    setImage(QImage());
    sContent.clear();
}

void QvOverlayGL::setImage(const QImage &image)
{
    this->image = image;
    pixels = image.convertToFormat(QImage::Format_RGBA8888);
}

void QvOverlayGL::draw(const QPoint &position, const double &opacity)
{
    if (image.isNull())
        return;
    if (!pixels.isNull()) {
        makeTiles();
        fillTiles();
    }
    glColor4f(1.0f, 1.0f, 1.0f, float(opacity));
    for (const Tile &tile : qAsConst(tiles)) {
        glBindTexture(GL_TEXTURE_2D, tile.texture);
        const QRect place = tile.rect.translated(position);
        const GLfloat s = GLfloat(tile.rect.width()) / tile.textureSize.width();
        const GLfloat t = GLfloat(tile.rect.height()) / tile.textureSize.height();
        // Corners on pixel edges: each pixel's centre samples exactly its own texel.
        const GLint left = place.x();
        const GLint top = place.y();
        const GLint right = left + place.width();
        const GLint bottom = top + place.height();
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2i(left, top);
        glTexCoord2f(0.0f, t);
        glVertex2i(left, bottom);
        glTexCoord2f(s, t);
        glVertex2i(right, bottom);
        glTexCoord2f(s, 0.0f);
        glVertex2i(right, top);
        glEnd();
    }
}

void QvOverlayGL::makeTiles()
{
    releaseTiles();
    for (int y = 0; y < pixels.height(); y += kTileEdge) {
        for (int x = 0; x < pixels.width(); x += kTileEdge) {
            Tile tile;
            tile.rect = visiblePart(QRect(x, y, kTileEdge, kTileEdge) & pixels.rect());
            if (tile.rect.isEmpty())
                continue;
            tile.textureSize = QSize(powerOfTwoAbove(tile.rect.width()), powerOfTwoAbove(tile.rect.height()));
            glGenTextures(1, &tile.texture);
            glBindTexture(GL_TEXTURE_2D, tile.texture);
            // One texel to a pixel: nothing is scaled, and no mipmaps are needed.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tile.textureSize.width(), tile.textureSize.height(), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            tiles.append(tile);
        }
    }
}

// The least rectangle within part that holds every pixel of the image not wholly transparent.
QRect QvOverlayGL::visiblePart(const QRect &part) const
{
    QRect visible;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const uchar *pixel = pixels.constScanLine(y) + 4 * part.left();
        for (int x = part.left(); x <= part.right(); ++x, pixel += 4) {
            if (pixel[3] != 0) // RGBA8888: alpha last
                visible |= QRect(x, y, 1, 1);
        }
    }
    return visible;
}

// Each tile takes its part of the image straight from the image's rows.
void QvOverlayGL::fillTiles()
{
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4); // every row of 4-byte pixels starts 4-aligned
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.bytesPerLine() / 4);
    for (const Tile &tile : qAsConst(tiles)) {
        glBindTexture(GL_TEXTURE_2D, tile.texture);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, tile.rect.x());
        glPixelStorei(GL_UNPACK_SKIP_ROWS, tile.rect.y());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tile.rect.width(), tile.rect.height(), GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels.constBits());
    }
    glPopClientAttrib();
    pixels = QImage();
}

void QvOverlayGL::releaseTiles()
{
    for (const Tile &tile : qAsConst(tiles))
        glDeleteTextures(1, &tile.texture);
    tiles.clear();
}
