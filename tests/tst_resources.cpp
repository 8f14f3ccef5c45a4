// The texture images compiled into the program: that each one is there, decodes,
// and has the size and pixel layout that the bodies rely on; that the credits
// name every image; and that the Windows icon carries its four sizes.

#include <QtTest>

#include <QFile>
#include <QImage>
#include <QImageReader>

// The resource tree is linked in from a static library, so register it by hand.
static void initTextureResources()
{
    Q_INIT_RESOURCE(textures);
}

namespace {

enum Layout { Colour, Grey, Palette };

struct JpegFrame
{
    bool found = false;
    bool baseline = false;
    int components = 0;
};

// Walks the JPEG markers up to the first scan and reports the frame header.
JpegFrame readJpegFrame(const QByteArray &data)
{
    JpegFrame frame;
    int i = 2;
    while (i + 4 <= data.size() && uchar(data[i]) == 0xFF) {
        const uchar marker = uchar(data[i + 1]);
        if (marker == 0xDA) // start of scan
            break;
        const int length = (uchar(data[i + 2]) << 8) | uchar(data[i + 3]);
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
                             && marker != 0xCC;
        if (isFrame && i + 9 < data.size()) {
            frame.found = true;
            frame.baseline = marker == 0xC0;
            frame.components = uchar(data[i + 9]);
        }
        i += 2 + length;
    }
    return frame;
}

double columnBrightness(const QImage &image, int x0, int x1)
{
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(x1 - x0) * image.height());
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texture_data();
    void texture();
    void skyIsPaletteWithoutTransparency();
    void ringInnerEdgeIsRightHandColumn();
    void credits_data();
    void credits();
    void windowsIconHasFourSizes();
};

void TestResources::initTestCase()
{
    initTextureResources();
}

static void addTextureRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("sphere");

    QTest::newRow("sun") << "sun.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("mercury") << "mercury.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("venus") << "venus.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("earth") << "earth.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("moon") << "moon.jpg" << 1024 << 512 << int(Grey) << true;
    QTest::newRow("mars") << "mars.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("jupiter") << "jupiter.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("saturn") << "saturn.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("saturn ring") << "saturnring.jpg" << 1024 << 64 << int(Colour) << false;
    QTest::newRow("uranus") << "uranus.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("neptune") << "neptune.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("pluto") << "pluto.jpg" << 1024 << 512 << int(Colour) << true;
    QTest::newRow("sky") << "starfield.png" << 4096 << 2048 << int(Palette) << true;
}

void TestResources::texture_data()
{
    addTextureRows();
}

void TestResources::texture()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, layout);
    QFETCH(bool, sphere);

    const QString path = ":/texture/" + name;
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray data = file.readAll();

    // The bodies load their images by path alone, with the format taken from the data.
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(width, height));
    if (sphere)
        QCOMPARE(image.width(), 2 * image.height());

    switch (layout) {
    case Colour:
        QCOMPARE(image.format(), QImage::Format_RGB32);
        break;
    case Grey:
        QCOMPARE(image.format(), QImage::Format_Grayscale8);
        break;
    case Palette:
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        break;
    }

    if (name.endsWith(".jpg")) {
        QVERIFY(data.startsWith("\xFF\xD8"));
        const JpegFrame frame = readJpegFrame(data);
        QVERIFY(frame.found);
        QVERIFY2(frame.baseline, "progressive or other non-baseline JPEG");
        QCOMPARE(frame.components, layout == Grey ? 1 : 3);
    } else {
        QVERIFY(data.startsWith("\x89PNG\r\n\x1A\n"));
    }
}

void TestResources::skyIsPaletteWithoutTransparency()
{
    const QImage sky(":/texture/starfield.png");
    QCOMPARE(sky.format(), QImage::Format_Indexed8);
    QVERIFY(sky.colorCount() > 1);
    QVERIFY(sky.colorCount() <= 256);
    QVERIFY(!sky.hasAlphaChannel());
    for (const QRgb entry : sky.colorTable())
        QCOMPARE(qAlpha(entry), 255);
    // A night sky: the palette starts at black, and most of the picture is dark.
    QCOMPARE(sky.color(0), qRgb(0, 0, 0));
    const QImage small = sky.scaled(256, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(columnBrightness(small, 0, small.width()) < 40.0);
}

void TestResources::ringInnerEdgeIsRightHandColumn()
{
    // The strip's right-hand column is the ring's inner edge. Saturn's rings
    // run from the faint C ring inside, through the bright B ring and the
    // Cassini division, to the A ring outside; so the right-hand end of the
    // strip must be darker than the left-hand end.
    const QImage ring(":/texture/saturnring.jpg");
    QVERIFY(!ring.isNull());
    const int w = ring.width();
    const double outerQuarter = columnBrightness(ring, 0, w / 4);
    const double innerQuarter = columnBrightness(ring, w - w / 4, w);
    QVERIFY2(innerQuarter < outerQuarter,
             qPrintable(QString("inner %1, outer %2").arg(innerQuarter).arg(outerQuarter)));
}

void TestResources::credits_data()
{
    addTextureRows();
}

void TestResources::credits()
{
    QFETCH(QString, name);
    QFile file(QStringLiteral(TELLORIN_SOURCE_DIR "/resources/CREDITS.md"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    const QString credits = QString::fromUtf8(file.readAll());
    QVERIFY2(credits.contains("texture/" + name), qPrintable(name));
    bool section = false;
    for (const QString &line : credits.split('\n'))
        section = section || (line.startsWith("### ") && line.contains(name));
    QVERIFY2(section, qPrintable("no attribution section for " + name));
}

void TestResources::windowsIconHasFourSizes()
{
    if (!QImageReader::supportedImageFormats().contains("ico"))
        QSKIP("this Qt has no ICO reader");
    QImageReader reader(QStringLiteral(TELLORIN_SOURCE_DIR "/resources/Tellorin.ico"));
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount(), 4);
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.hasAlphaChannel());
        // A disc: the corners are transparent, the centre is not.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        sizes << image.width();
    }
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48}));
}

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
