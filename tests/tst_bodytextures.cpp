// Textures on real pixels: bodies rendered by a view in a real OpenGL context (Mesa's llvmpipe on
// a private Xvfb), read back from the frame buffer. Where the image's top row lands on a sphere,
// that the greyscale Moon shows grey, which column of the ring strip lies on the inner edge, and
// that a body without a readable image is drawn plain instead of with a stale texture.

#include "bodies/QvMarsGL.h"
#include "bodies/QvMoonGL.h"
#include "bodies/QvPlanetGL.h"
#include "bodies/QvRingGL.h"
#include "bodies/QvSaturnGL.h"
#include "harness/GuiTestMain.h"
#include "harness/SceneBodies.h"
#include "harness/WindowFrames.h"
#include "render/QtSolar.h"
#include "render/QvProjection.h"

#include <QPainter>
#include <QScopedPointer>
#include <QTemporaryFile>
#include <QtTest>
#include <qopengl.h>

#include <cmath>

namespace {

const QSize kViewSize(400, 400);
// Pixels across at unit distance ahead of the eye, through the field the view draws with.
const double kPixelsPerTangent =
    kViewSize.width() / 2.0 / QvProjection::framingFourByThree(kViewSize).getHalfWidth();
// On-screen radius of a sphere seen from 2.9 of its radii (the close-up distance):
// tan(asin(1 / 2.9)) at unit distance.
const double kDiscRadius = std::tan(std::asin(1.0 / 2.9)) * kPixelsPerTangent;

// An image of three horizontal bands, top to bottom; 3/8, 1/4 and 3/8 of its height, so the
// top band covers the latitudes above 22.5 degrees north.
QImage bandedImage(const QColor &top, const QColor &middle, const QColor &bottom)
{
    QImage image(256, 128, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 256, 48, top);
    painter.fillRect(0, 48, 256, 32, middle);
    painter.fillRect(0, 80, 256, 48, bottom);
    return image;
}

// A ring strip of three vertical bands, left to right.
QImage columnImage(const QColor &left, const QColor &middle, const QColor &right)
{
    QImage image(96, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 64, left);
    painter.fillRect(32, 0, 32, 64, middle);
    painter.fillRect(64, 0, 32, 64, right);
    return image;
}

QString colourText(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// Lighting only scales a pure red, green or blue texel: the texel's channel must clearly lead.
bool showsPrimary(const QColor &pixel, const QColor &primary)
{
    const int channels[3] = {pixel.red(), pixel.green(), pixel.blue()};
    const int wanted = primary.red() ? 0 : primary.green() ? 1 : 2;
    const int others = std::max(channels[(wanted + 1) % 3], channels[(wanted + 2) % 3]);
    return channels[wanted] >= 40 && others * 2 < channels[wanted];
}

int channelSpread(const QColor &pixel)
{
    return std::max({pixel.red(), pixel.green(), pixel.blue()})
           - std::min({pixel.red(), pixel.green(), pixel.blue()});
}

// A view that draws one body (after an optional decoy that leaves its own texture bound) lit
// from the Sun or from the eye, and notes the GL state the body leaves.
class BodyView : public QtSolar
{
public:
    QvPlanetGL *pDecoy = nullptr;
    QvPlanetGL *pSubject = nullptr;
    bool bHeadlight = false;
    GLenum eError = GL_NO_ERROR;
    bool bTexturingAfter = false;

    void aimAt(const QvPlanetGL *body)
    {
        body->aimCamera(camera);
    }

    // Straight down the -Z axis at a point, +Y up on the screen.
    void lookDownAt(const QVector3D &target, const float &distance)
    {
        lookAlongZ(target, distance, 1.0f);
    }

    // Straight up the +Z axis at a point, +Y up on the screen: +X then points left.
    void lookUpAt(const QVector3D &target, const float &distance)
    {
        lookAlongZ(target, distance, -1.0f);
    }

protected:
    // side: +1 to look from +Z, -1 from -Z.
    void lookAlongZ(const QVector3D &target, const float &distance, const float &side)
    {
        camera.setTarget(target);
        camera.setDistance(distance);
        camera.setBack(QVector3D(0.0f, 0.0f, side));
        camera.setRight(QVector3D(side, 0.0f, 0.0f));
        camera.setUp(QVector3D(0.0f, 1.0f, 0.0f));
    }

    void paintGL() override
    {
        QtSolar::paintGL();
        while (glGetError() != GL_NO_ERROR) {
        }
        loadProjection();
        loadView();
        const QVector3D light = bHeadlight ? getEye() : QVector3D();
        const GLfloat position[4] = {light.x(), light.y(), light.z(), 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        if (pDecoy)
            pDecoy->draw();
        if (pSubject)
            pSubject->draw();
        eError = glGetError();
        bTexturingAfter = glIsEnabled(GL_TEXTURE_2D);
    }
};

} // namespace

class TestBodyTextures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void topRowAtNorthPole_data();
    void topRowAtNorthPole();
    void surfaceColour_data();
    void surfaceColour();
    void ringInnerEdgeIsRightColumn_data();
    void ringInnerEdgeIsRightColumn();
    void drawsPlainWithoutImage_data();
    void drawsPlainWithoutImage();

private:
    void setTexture(QvPlanetGL *body, const QImage &image);
    void placeOnOrbit(QvPlanetGL *body, const float &angle);
    QImage render();

    QScopedPointer<BodyView> view;
};

void TestBodyTextures::initTestCase()
{
    view.reset(new BodyView);
    view->resize(kViewSize);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
    QTRY_VERIFY_WITH_TIMEOUT(view->getFrame() > 0, 30000);
}

void TestBodyTextures::cleanupTestCase()
{
    view.reset();
}

void TestBodyTextures::init()
{
    view->pDecoy = nullptr;
    view->pSubject = nullptr;
    view->bHeadlight = false;
}

void TestBodyTextures::setTexture(QvPlanetGL *body, const QImage &image)
{
    view->makeCurrent();
    body->setTexture(image);
    view->doneCurrent();
}

void TestBodyTextures::placeOnOrbit(QvPlanetGL *body, const float &angle)
{
    body->setOrbitAngle(angle);
    body->setSpinAngle(0.0f);
    body->updatePosition();
}

QImage TestBodyTextures::render()
{
    WindowFrames::paint(*view);
    const QImage frame = view->grabFramebuffer();
    return frame.convertToFormat(QImage::Format_RGB32);
}

void TestBodyTextures::topRowAtNorthPole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Earth, lit") << "Earth";
    QTest::newRow("Jupiter, lit") << "Jupiter";
    QTest::newRow("Sun, unlit") << "Sun";
}

void TestBodyTextures::topRowAtNorthPole()
{
    QFETCH(QString, name);
    QvPlanetGL *body = bodyNamed(*view, name);
    QVERIFY(body);
    setTexture(body, bandedImage(Qt::red, Qt::green, Qt::blue));
    placeOnOrbit(body, 0.0f);
    view->aimAt(body);
    view->pSubject = body;

    const QImage frame = render();
    QCOMPARE(view->eError, GLenum(GL_NO_ERROR));
    // The camera looks at the body's centre with +Z up; 0.8 of the disc radius above and below
    // the centre lie about 38 degrees north and south.
    const QPoint centre(frame.width() / 2, frame.height() / 2);
    const int offset = qRound(0.8 * kDiscRadius);
    const QColor north = frame.pixelColor(centre - QPoint(0, offset));
    const QColor equator = frame.pixelColor(centre);
    const QColor south = frame.pixelColor(centre + QPoint(0, offset));
    QVERIFY2(showsPrimary(north, Qt::red), qPrintable("north " + colourText(north)));
    QVERIFY2(showsPrimary(equator, Qt::green), qPrintable("equator " + colourText(equator)));
    QVERIFY2(showsPrimary(south, Qt::blue), qPrintable("south " + colourText(south)));
}

void TestBodyTextures::surfaceColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("grey");
    QTest::newRow("Moon, from a greyscale image") << "Moon" << true;
    QTest::newRow("Earth, from a colour image") << "Earth" << false;
}

void TestBodyTextures::surfaceColour()
{
    QFETCH(QString, name);
    QFETCH(bool, grey);
    QvPlanetGL *body = bodyNamed(*view, name);
    QVERIFY(body);
    // The textures loaded from the resources in the view's initialisation.
    view->makeCurrent();
    body->loadTexture();
    view->doneCurrent();
    QVERIFY(body->hasTexture());
    // The Earth and the Moon on one line from the Sun: the Moon's camera then stands between
    // the Moon and the Earth, on the Moon's sunlit side.
    QvPlanetGL *earth = bodyNamed(*view, "Earth");
    placeOnOrbit(earth, 0.0f);
    placeOnOrbit(body, 0.0f);
    view->aimAt(body);
    view->pSubject = body;

    const QImage frame = render();
    QCOMPARE(view->eError, GLenum(GL_NO_ERROR));
    const QPoint centre(frame.width() / 2, frame.height() / 2);
    const int reach = int(0.6 * kDiscRadius);
    int widestSpread = 0;
    int darkest = 255;
    int brightest = 0;
    for (int y = -reach; y <= reach; y += 4) {
        for (int x = -reach; x <= reach; x += 4) {
            if (x * x + y * y > reach * reach)
                continue;
            const QColor pixel = frame.pixelColor(centre + QPoint(x, y));
            widestSpread = std::max(widestSpread, channelSpread(pixel));
            darkest = std::min(darkest, qGray(pixel.rgb()));
            brightest = std::max(brightest, qGray(pixel.rgb()));
        }
    }
    const QString summary = QStringLiteral("widest channel spread %1, grey levels %2 to %3")
                                .arg(widestSpread).arg(darkest).arg(brightest);
    // A grey texel under white light and a grey material stays grey up to rounding.
    const int greyTolerance = 3;
    QVERIFY2((widestSpread <= greyTolerance) == grey, qPrintable(summary));
    // Lit, and with the surface's own detail rather than one flat colour.
    QVERIFY2(brightest > 40, qPrintable(summary));
    QVERIFY2(brightest - darkest > 10, qPrintable(summary));
}

void TestBodyTextures::ringInnerEdgeIsRightColumn_data()
{
    QTest::addColumn<bool>("fromBelow");
    QTest::newRow("from above") << false;
    QTest::newRow("from below") << true;
}

// The ring is a single surface drawn right after the planet's sphere, which culls its faces
// turned away from the eye: the ring must show from either side, the same way round.
void TestBodyTextures::ringInnerEdgeIsRightColumn()
{
    QFETCH(bool, fromBelow);
    auto *saturn = qobject_cast<QvSaturnGL *>(bodyNamed(*view, "Saturn"));
    QVERIFY(saturn);
    // The image's left-hand column blue, the middle green, the right-hand column red.
    view->makeCurrent();
    saturn->getRing()->setTexture(columnImage(Qt::blue, Qt::green, Qt::red));
    view->doneCurrent();
    placeOnOrbit(saturn, 0.0f);
    // Looking at the ring's plane from 400 units: some 0.5 pixel per scene unit in it.
    const float distance = 400.0f;
    if (fromBelow)
        view->lookUpAt(saturn->getPosition(), distance);
    else
        view->lookDownAt(saturn->getPosition(), distance);
    view->pSubject = saturn;

    const QImage frame = render();
    QCOMPARE(view->eError, GLenum(GL_NO_ERROR));
    // Saturn stands on +X at angle 0, so the Sun is to the left on the screen from above and to
    // the right from below, and the ring's radial normals face it there. The ring runs from 130
    // to 220 units from the centre: each band of the strip covers 30 units of radius.
    const double pixelsPerUnit = kPixelsPerTangent / distance;
    const QPoint centre(frame.width() / 2, frame.height() / 2);
    const int towardsSun = fromBelow ? 1 : -1;
    const auto sample = [&](double radius) {
        return frame.pixelColor(centre + QPoint(towardsSun * qRound(radius * pixelsPerUnit), 0));
    };
    const QColor inner = sample(145.0);
    const QColor middle = sample(175.0);
    const QColor outer = sample(205.0);
    QVERIFY2(showsPrimary(inner, Qt::red), qPrintable("inner " + colourText(inner)));
    QVERIFY2(showsPrimary(middle, Qt::green), qPrintable("middle " + colourText(middle)));
    QVERIFY2(showsPrimary(outer, Qt::blue), qPrintable("outer " + colourText(outer)));

    view->makeCurrent();
    saturn->loadTexture();
    view->doneCurrent();
}

void TestBodyTextures::drawsPlainWithoutImage_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("unreadable image") << "garbage";
    QTest::newRow("missing resource") << "missing";
    QTest::newRow("never loaded") << "never";
}

void TestBodyTextures::drawsPlainWithoutImage()
{
    QFETCH(QString, source);

    QScopedPointer<QvPlanetGL> fresh;
    QvPlanetGL *body = bodyNamed(*view, "Mars");
    if (source == "never") {
        fresh.reset(new QvMarsGL(view.data()));
        body = fresh.data();
    } else if (source == "missing") {
        setTexture(body, QImage(QStringLiteral(":/texture/no-such-image.jpg")));
    } else {
        QTemporaryFile file(QDir::tempPath() + "/tst_bodytextures-XXXXXX.jpg");
        QVERIFY(file.open());
        file.write("these bytes are no JPEG");
        file.close();
        const QImage image(file.fileName());
        QVERIFY(image.isNull());
        setTexture(body, image);
    }
    QVERIFY(!body->hasTexture());
    // The orbit is sized all the same.
    if (source != "never")
        QCOMPARE(body->getOrbitRadius(), 1520.0f);

    // Mercury goes first, behind the camera, with a red texture and leaves it bound; a body
    // that bound nothing would come out red. A body never loaded has no orbit radius and sits
    // at the Sun's place, so the light comes from the eye.
    QvPlanetGL *mercury = bodyNamed(*view, "Mercury");
    setTexture(mercury, bandedImage(Qt::red, Qt::red, Qt::red));
    placeOnOrbit(mercury, 180.0f);
    view->pDecoy = mercury;
    placeOnOrbit(body, 0.0f);
    view->aimAt(body);
    view->pSubject = body;
    view->bHeadlight = true;

    const QImage frame = render();
    QCOMPARE(view->eError, GLenum(GL_NO_ERROR));
    QVERIFY(view->bTexturingAfter);
    const QPoint centre(frame.width() / 2, frame.height() / 2);
    const int offset = qRound(0.5 * kDiscRadius);
    for (const QPoint &place : {centre, centre + QPoint(offset, 0), centre - QPoint(0, offset)}) {
        const QColor pixel = frame.pixelColor(place);
        // The grey material under white light.
        QVERIFY2(channelSpread(pixel) <= 3 && qGray(pixel.rgb()) > 60,
                 qPrintable(QString("at (%1, %2): %3").arg(place.x()).arg(place.y()).arg(colourText(pixel))));
    }

    view->makeCurrent();
    mercury->loadTexture();
    bodyNamed(*view, "Mars")->loadTexture();
    fresh.reset();
    view->doneCurrent();
}

TELLORIN_GUI_TEST_MAIN(TestBodyTextures)
#include "tst_bodytextures.moc"
