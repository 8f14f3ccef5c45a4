#ifndef QVOVERLAYGL_H
#define QVOVERLAYGL_H

#include <QImage>
#include <QRect>
#include <QSize>
#include <QVector>
#include <qopengl.h>

class QOpenGLWindow;

// A 2-D picture laid over a view's scene: an image of its own, drawn translucent at whole device
// pixels with OpenGL 1.1 alone, so that it shows on every driver that draws the scene. Qt's
// painter on an OpenGL window needs OpenGL 2 shaders: without them it drew nothing, or crashed
// where the driver lacked the functions.
//
// The image is held as textures of the view's context, made again only when the image changes.
// OpenGL 1.x takes only power-of-two textures no larger than the driver's limit, so the image is
// cut into small tiles, each in the corner of its texture.
class QvOverlayGL
{
public:
    // Textures of window's context; it is made current to free them.
    explicit QvOverlayGL(QOpenGLWindow *window);
    ~QvOverlayGL();
    QvOverlayGL(const QvOverlayGL &) = delete;
    QvOverlayGL &operator=(const QvOverlayGL &) = delete;

    // The image drawn; null for nothing.
    const QImage &getImage() const;
    void setImage(const QImage &image);

    // Draws the image with its top-left corner at position, in the pixels of a viewport set up by
    // QtSolar::beginOverlay, with the given opacity (0 to 1) over what lies beneath.
    void draw(const QPoint &position, const double &opacity);

private:
    struct Tile
    {
        GLuint texture;
        QRect rect;       // the part of the image it holds [pixels]
        QSize textureSize; // [texels], powers of two
    };

    void makeTiles();
    QRect visiblePart(const QRect &part) const;
    void fillTiles();
    void releaseTiles();

    QOpenGLWindow *pWindow;
    QImage image;  // as set, for the owner to compare
    QImage pixels; // the same in the byte order OpenGL takes; null once uploaded
    QVector<Tile> tiles;
};

#endif
