#ifndef QVOVERLAYGL_H
#define QVOVERLAYGL_H

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <qopengl.h>

#include <functional>

class QOpenGLWindow;

// A 2-D picture laid over a view's scene: an image of its own, drawn translucent at whole device
// pixels with OpenGL 1.1 alone, so that it shows on every driver that draws the scene. Qt's
// painter on an OpenGL window needs OpenGL 2 shaders: without them it drew nothing, or crashed
// where the driver lacked the functions.
//
// The image is held as textures of the view's context, made again only when the image changes.
// OpenGL 1.x takes only power-of-two textures no larger than the driver's limit, so the image is
// cut into small tiles, each in the corner of its texture. A panel is painted again only when its
// size or what it shows changes (the clock once a second): painted afresh for every frame it
// would cost its painting and the upload of its textures, where the same image costs neither.
class QvOverlayGL
{
public:
    // Textures of window's context; it is made current to free them.
    explicit QvOverlayGL(QOpenGLWindow *window);
    ~QvOverlayGL();
    QvOverlayGL(const QvOverlayGL &) = delete;
    QvOverlayGL &operator=(const QvOverlayGL &) = delete;

    // Draws the panel over place, in the pixels of a viewport set up by QvScene::beginOverlay,
    // with the given opacity (0 to 1) over what lies beneath. Its image is painted by paint, on a
    // clear panel image of place's size (QvScene::newPanelImage), when that size or content (what
    // the panel shows: its text, its body) differs from the last painting's; a panel of no pixels
    // is neither painted nor drawn.
    void drawPanel(const QRect &place, const QString &content, const std::function<void(QImage &)> &paint,
                   const double &opacity);
    // The next drawPanel paints again, as after a change of the colours or the font it paints with.
    void forget();

private:
    struct Tile
    {
        GLuint texture;
        QRect rect;       // the part of the image it holds [pixels]
        QSize textureSize; // [texels], powers of two
    };

    void setImage(const QImage &image);
    void draw(const QPoint &position, const double &opacity);
    void makeTiles();
    QRect visiblePart(const QRect &part) const;
    void fillTiles();
    void releaseTiles();

    QOpenGLWindow *pWindow;
    QImage image;  // as painted
    QString sContent; // what image shows
    QImage pixels; // the same in the byte order OpenGL takes; null once uploaded
    QVector<Tile> tiles;
};

#endif
