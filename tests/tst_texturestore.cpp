// Shared textures in real OpenGL contexts (Mesa's llvmpipe on a private Xvfb), with every context
// of the process sharing objects as the program sets it up: one texture per file and flip, its
// texels read back with glGetTexImage; mipmap levels texel for texel as the driver makes its own,
// those made before the upload halved only as long as each side is even or 1;
// valid in another view after the view that asked for it first is gone; released from any
// context, or none, without disturbing the context current then.

#include "harness/GuiTestMain.h"
#include "render/QvMipLevels.h"
#include "render/QvTextureStore.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLTexture>
#include <QOpenGLWidget>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <qopengl.h>

namespace {

const QSize kImageSize(8, 4);

// Quarters: red top left, green top right, blue bottom left, white bottom right.
QImage quarteredImage()
{
    QImage image(kImageSize, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = kImageSize.width() / 2;
    const int h = kImageSize.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, w, h, Qt::green);
    painter.fillRect(0, h, w, h, Qt::blue);
    painter.fillRect(w, h, w, h, Qt::white);
    return image;
}

// The first texel of the texture's first row (what GL samples at s = 0, t = 0) and the last of
// that row, read back from level 0 in the current context.
QPair<QColor, QColor> firstRowEnds(QOpenGLTexture &texture)
{
    QVector<uchar> texels(kImageSize.width() * kImageSize.height() * 4);
    texture.bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const auto at = [&](int x) {
        const uchar *texel = texels.constData() + 4 * x;
        return QColor(texel[0], texel[1], texel[2]);
    };
    return qMakePair(at(0), at(kImageSize.width() - 1));
}

QStringList gWarnings;

void noteWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        gWarnings.append(message);
}

} // namespace

class TestTextureStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneTexturePerFileAndFlip();
    void imagesAreNotShared();
    void mipmapsAsTheDriverMakesThem_data();
    void mipmapsAsTheDriverMakesThem();
    void halvedUntilASideIsOdd_data();
    void halvedUntilASideIsOdd();
    void unreadableFileGivesNoTexture();
    void outlivesTheViewThatAskedFirst();
    void releasedWithoutAContextCurrent();
    void readAheadInAnyOrder();

private:
    QOpenGLWidget *newView();

    QTemporaryDir folder;
    QString sPath;
    QVector<QOpenGLWidget *> views;
};

void TestTextureStore::initTestCase()
{
    QVERIFY(QOpenGLContext::globalShareContext());
    QVERIFY(folder.isValid());
    sPath = folder.filePath(QStringLiteral("quarters.png"));
    QVERIFY(quarteredImage().save(sPath));
}

void TestTextureStore::init()
{
    gWarnings.clear();
    qInstallMessageHandler(noteWarnings);
}

void TestTextureStore::cleanup()
{
    qInstallMessageHandler(nullptr);
    qDeleteAll(views);
    views.clear();
    QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join('\n')));
}

// A small top-level OpenGL view with its context made and current.
QOpenGLWidget *TestTextureStore::newView()
{
    auto *view = new QOpenGLWidget;
    views.append(view);
    view->resize(32, 32);
    view->show();
    if (!QTest::qWaitForWindowExposed(view) || !view->context())
        return nullptr;
    view->makeCurrent();
    return view;
}

void TestTextureStore::oneTexturePerFileAndFlip()
{
    QOpenGLWidget *view = newView();
    QVERIFY(view);
    const QvTextureStore::Texture upsideDown = QvTextureStore::fromFile(sPath, Qt::Vertical);
    const QvTextureStore::Texture again = QvTextureStore::fromFile(sPath, Qt::Vertical);
    const QvTextureStore::Texture halfTurn = QvTextureStore::fromFile(sPath, Qt::Horizontal | Qt::Vertical);
    QVERIFY(upsideDown);
    QCOMPARE(again.data(), upsideDown.data());
    QVERIFY(halfTurn && halfTurn.data() != upsideDown.data());

    // Upside down, the image's bottom row comes first; turned half round, also right to left.
    QCOMPARE(firstRowEnds(*upsideDown), qMakePair(QColor(Qt::blue), QColor(Qt::white)));
    QCOMPARE(firstRowEnds(*halfTurn), qMakePair(QColor(Qt::white), QColor(Qt::blue)));
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    QCOMPARE(QOpenGLContext::currentContext(), view->context());
}

void TestTextureStore::imagesAreNotShared()
{
    QVERIFY(newView());
    const QImage image = quarteredImage();
    const QvTextureStore::Texture first = QvTextureStore::fromImage(image, Qt::Vertical);
    const QvTextureStore::Texture second = QvTextureStore::fromImage(image, Qt::Vertical);
    QVERIFY(first && second && first.data() != second.data());
    QCOMPARE(firstRowEnds(*second), qMakePair(QColor(Qt::blue), QColor(Qt::white)));
    QVERIFY(!QvTextureStore::fromImage(QImage(), Qt::Vertical));
}

// Noise, so that every way of rounding a mean shows, and wider than high or higher than wide, so
// that the last levels are a single row or column. An image of fewer bytes a texel than the
// texture's is converted and uploaded in strips; one tall enough for several strips of each
// level shows a strip's rows landing where they belong.
void TestTextureStore::mipmapsAsTheDriverMakesThem_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("levels"); // down to one texel: one more than log2 of the longer side
    QRandomGenerator random(1972);
    QImage rgba(64, 16, QImage::Format_RGBA8888);
    // Not a power of two: odd sizes on the way down (100 x 50, 50 x 25, 25 x 12, 12 x 6, 6 x 3).
    QImage uneven(100, 50, QImage::Format_RGBA8888);
    QImage palette(256, 2048, QImage::Format_Indexed8);
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(random.generate());
    palette.setColorTable(colours);
    // The sky's palette is short of 256 colours; an index past it is transparent black to Qt.
    QImage shortPalette(64, 64, QImage::Format_Indexed8);
    shortPalette.setColorTable(colours.mid(0, 200));
    QImage grey(2048, 256, QImage::Format_Grayscale8);
    for (QImage *image : {&rgba, &uneven, &palette, &shortPalette, &grey}) {
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const quint32 value = random.generate();
                if (image->format() == QImage::Format_RGBA8888)
                    image->setPixel(x, y, value);
                else
                    image->scanLine(y)[x] = uchar(value);
            }
        }
    }
    QTest::newRow("RGBA, 64 x 16") << rgba << 7;
    QTest::newRow("RGBA, 100 x 50") << uneven << 7;
    QTest::newRow("palette, 256 x 2048") << palette << 12;
    QTest::newRow("palette of 200 colours, 64 x 64") << shortPalette << 7;
    QTest::newRow("grey, 2048 x 256") << grey << 12;
}

// Level by level, down to one texel, against the driver's own mipmaps of the same mirrored image.
void TestTextureStore::mipmapsAsTheDriverMakesThem()
{
    QFETCH(QImage, image);
    QFETCH(int, levels);
    QVERIFY(newView());
    const QvTextureStore::Texture ours = QvTextureStore::fromImage(image, Qt::Vertical);
    QOpenGLTexture drivers(image.mirrored(false, true), QOpenGLTexture::GenerateMipMaps);
    QVERIFY(ours);
    QCOMPARE(ours->mipLevels(), levels);
    QCOMPARE(drivers.mipLevels(), levels);
    const auto texels = [&image](QOpenGLTexture &texture, int level) {
        QByteArray bytes(std::max(1, image.width() >> level) * std::max(1, image.height() >> level) * 4, '\0');
        texture.bind();
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    };
    for (int level = 0; level < levels; ++level) {
        const QByteArray expected = texels(drivers, level);
        QVERIFY2(texels(*ours, level) == expected, qPrintable(QStringLiteral("level %1").arg(level)));
    }
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

// The levels made before the upload: each half the last, as long as both sides are even or 1,
// down to a single texel; from a level with a side of odd length on, the driver makes them.
void TestTextureStore::halvedUntilASideIsOdd_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QVector<QSize>>("levels");
    QTest::newRow("1024 x 512, powers of two") << QSize(1024, 512) << QImage::Format_RGB32
        << QVector<QSize>{{1024, 512}, {512, 256}, {256, 128}, {128, 64}, {64, 32}, {32, 16}, {16, 8},
                          {8, 4}, {4, 2}, {2, 1}, {1, 1}};
    QTest::newRow("1000 x 500, odd at 250 x 125") << QSize(1000, 500) << QImage::Format_RGB32
        << QVector<QSize>{{1000, 500}, {500, 250}, {250, 125}};
    QTest::newRow("1800 x 900, odd at 450 x 225") << QSize(1800, 900) << QImage::Format_Grayscale8
        << QVector<QSize>{{1800, 900}, {900, 450}, {450, 225}};
    QTest::newRow("915 x 64, odd from the start") << QSize(915, 64) << QImage::Format_RGB32
        << QVector<QSize>{{915, 64}};
    QTest::newRow("4 x 1, a single row") << QSize(4, 1) << QImage::Format_Indexed8
        << QVector<QSize>{{4, 1}, {2, 1}, {1, 1}};
    QTest::newRow("1 x 1") << QSize(1, 1) << QImage::Format_RGB32 << QVector<QSize>{{1, 1}};
}

void TestTextureStore::halvedUntilASideIsOdd()
{
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(QVector<QSize>, levels);
    QImage image(size, format);
    image.fill(0);
    QVector<QSize> made;
    for (const QImage &level : QvMipLevels::of(image, Qt::Vertical))
        made << level.size();
    QCOMPARE(made, levels);
}

void TestTextureStore::unreadableFileGivesNoTexture()
{
    QVERIFY(newView());
    QVERIFY(!QvTextureStore::fromFile(folder.filePath(QStringLiteral("no-such-image.png")), Qt::Vertical));
}

void TestTextureStore::outlivesTheViewThatAskedFirst()
{
    QOpenGLWidget *first = newView();
    QVERIFY(first);
    QvTextureStore::Texture texture = QvTextureStore::fromFile(sPath, Qt::Vertical);
    QVERIFY(texture);
    first->doneCurrent();
    views.removeOne(first);
    delete first;

    QOpenGLWidget *second = newView();
    QVERIFY(second);
    QCOMPARE(QvTextureStore::fromFile(sPath, Qt::Vertical).data(), texture.data());
    QCOMPARE(firstRowEnds(*texture), qMakePair(QColor(Qt::blue), QColor(Qt::white)));
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));

    // The last holder lets it go; the view drawing then keeps its context and surface.
    QSurface *surface = QOpenGLContext::currentContext()->surface();
    texture.reset();
    QCOMPARE(QOpenGLContext::currentContext(), second->context());
    QCOMPARE(QOpenGLContext::currentContext()->surface(), surface);
}

void TestTextureStore::releasedWithoutAContextCurrent()
{
    const QString path = folder.filePath(QStringLiteral("changing.png"));
    QVERIFY(quarteredImage().save(path));
    QOpenGLWidget *view = newView();
    QVERIFY(view);
    QvTextureStore::Texture texture = QvTextureStore::fromFile(path, Qt::Vertical);
    QVERIFY(texture);
    view->doneCurrent();
    texture.reset();
    QVERIFY(!QOpenGLContext::currentContext());

    // Released, it is read afresh the next time: a changed file shows.
    QVERIFY(quarteredImage().mirrored(true, false).save(path));
    view->makeCurrent();
    texture = QvTextureStore::fromFile(path, Qt::Vertical);
    QCOMPARE(firstRowEnds(*texture), qMakePair(QColor(Qt::white), QColor(Qt::blue)));
    texture.reset();
}

// Images read ahead a few at a time in the order given: each texture is its own image's, whether
// asked for in that order, before its turn (read there and then) or twice; one never asked for
// holds nothing up.
void TestTextureStore::readAheadInAnyOrder()
{
    const QVector<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::gray};
    QStringList paths;
    for (const QColor &colour : colours) {
        QImage image(kImageSize, QImage::Format_RGB32);
        image.fill(colour);
        paths << folder.filePath(QStringLiteral("plain-%1.png").arg(paths.size()));
        QVERIFY(image.save(paths.last()));
    }
    QVERIFY(newView());
    QvTextureStore::prefetch(paths);
    QVector<QvTextureStore::Texture> held;
    for (const int index : {5, 0, 2, 1, 2, 4}) {
        held << QvTextureStore::fromFile(paths.at(index), Qt::Vertical);
        QVERIFY(held.last());
        QCOMPARE(firstRowEnds(*held.last()), qMakePair(colours.at(index), colours.at(index)));
    }
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

TELLORIN_GUI_TEST_MAIN(TestTextureStore)
#include "tst_texturestore.moc"
