// Where the sky's texture may be drawn with a plain linear minifying filter: only rows in which
// every pixel magnifies it. The rows found minified on screen (the bottom 42 rows of the saver's
// settled view at 1920x1080 when it was 90 degrees across, where a linear filter changed 68
// pixels) must never be among them, and in the rows that are, the star field drawn both ways on
// the real rasterizer is the same, under the saver's projection and under the close-up's.

#include "harness/GuiTestMain.h"
#include "render/QvCamera.h"
#include "render/QvProjection.h"
#include "render/QvSkyBands.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLTexture>
#include <QQuaternion>
#include <QScopedPointer>
#include <QtTest>
#include <qopengl.h>
#include <GL/glu.h>

namespace {

const QSize kSky(4096, 2048); // texels of the star field
const int kSkyStacks = 25;

// The saver's view once its opening swing is over: 199 steps of -0.1 degrees about its right axis.
QvCamera settledCamera()
{
    QvCamera camera;
    const QQuaternion swing = QQuaternion::fromAxisAndAngle(camera.getRight(), -19.9f);
    camera.setBack(swing.rotatedVector(camera.getBack()));
    camera.setUp(swing.rotatedVector(camera.getUp()));
    return camera;
}

// Rows [first, last] of the viewport, counted from the bottom, all in magnified bands.
bool magnified(const QVector<QvSkyBands::Band> &bands, int first, int last)
{
    for (const QvSkyBands::Band &band : bands) {
        const bool overlaps = band.y <= last && band.y + band.height > first;
        if (overlaps && !band.magnified)
            return false;
    }
    return true;
}

// The saver's view of the whole frame, and the close-up's box, of the given size.
QvProjection projectionOf(bool saverView, const QSize &size)
{
    return saverView ? QvProjection::framingFourByThree(size) : QvProjection::acrossRightAngle(size);
}

// The sky as the views draw it, seen from its centre: GLU's sphere of 25 stacks and slices under
// projection, turned by spin [degrees] about Z. Rows top-down, as images count them.
QImage skyFrame(QOpenGLTexture &texture, const QvCamera &camera, const QvProjection &projection,
                const QSize &size, float spin)
{
    QOpenGLFramebufferObject target(size, QOpenGLFramebufferObject::CombinedDepthStencil);
    target.bind();
    glViewport(0, 0, size.width(), size.height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    texture.bind();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    projection.load();
    glMatrixMode(GL_MODELVIEW);
    const QVector3D r = camera.getRight();
    const QVector3D u = camera.getUp();
    const QVector3D b = camera.getBack();
    const GLfloat view[16] = {r.x(), u.x(), b.x(), 0.0f, r.y(), u.y(), b.y(), 0.0f,
                              r.z(), u.z(), b.z(), 0.0f, 0.0f,  0.0f,  0.0f,  1.0f};
    glLoadMatrixf(view);
    glRotatef(spin, 0.0f, 0.0f, 1.0f);
    GLUquadric *sphere = gluNewQuadric();
    gluQuadricTexture(sphere, GL_TRUE);
    gluSphere(sphere, 10.0, kSkyStacks, kSkyStacks);
    gluDeleteQuadric(sphere);
    const QImage frame = target.toImage();
    target.release();
    return frame;
}

int magnifiedRows(const QVector<QvSkyBands::Band> &bands)
{
    int rows = 0;
    for (const QvSkyBands::Band &band : bands)
        rows += band.magnified ? band.height : 0;
    return rows;
}

} // namespace

class TestSkyBands : public QObject
{
    Q_OBJECT

private slots:
    void bandsCoverTheViewInTurn_data();
    void bandsCoverTheViewInTurn();
    void settledSaverViewMagnifiesAboveItsBottomRows();
    void smallViewMinifiesEverywhere();
    void rowsThroughAPoleAreNotMagnified();
    void nothingToSplitWithoutTextureOrView();
    void magnifiedBandsLookTheSameWithALinearFilter_data();
    void magnifiedBandsLookTheSameWithALinearFilter();
};

void TestSkyBands::bandsCoverTheViewInTurn_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<bool>("saverView");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
    QTest::newRow("3840x2160") << QSize(3840, 2160) << true;
    QTest::newRow("1280x1024") << QSize(1280, 1024) << true;
    QTest::newRow("640x361") << QSize(640, 361) << true;
    QTest::newRow("1080x1920") << QSize(1080, 1920) << true;
    QTest::newRow("5120x1440") << QSize(5120, 1440) << true;
    QTest::newRow("close-up 453x378") << QSize(453, 378) << false;
}

void TestSkyBands::bandsCoverTheViewInTurn()
{
    QFETCH(QSize, viewport);
    QFETCH(bool, saverView);
    const QVector<QvSkyBands::Band> bands =
        QvSkyBands::split(settledCamera(), projectionOf(saverView, viewport), viewport, kSky, kSkyStacks);
    QVERIFY(!bands.isEmpty());
    int next = 0;
    for (int i = 0; i < bands.size(); ++i) {
        QCOMPARE(bands.at(i).y, next);
        QVERIFY(bands.at(i).height > 0);
        if (i > 0)
            QVERIFY(bands.at(i).magnified != bands.at(i - 1).magnified);
        next += bands.at(i).height;
    }
    QCOMPARE(next, viewport.height());
}

void TestSkyBands::settledSaverViewMagnifiesAboveItsBottomRows()
{
    const QSize viewport(1920, 1080);
    const QVector<QvSkyBands::Band> bands = QvSkyBands::split(
        settledCamera(), QvProjection::acrossRightAngle(viewport), viewport, kSky, kSkyStacks);
    QVERIFY(!magnified(bands, 0, 41));
    QVERIFY(magnified(bands, viewport.height() - 1, viewport.height() - 1));
    QVERIFY2(magnifiedRows(bands) > viewport.height() / 2, "the upper rows magnify the sky by 1.1 or more");
}

// 640 pixels across 90 degrees against 4096 texels across 360: 1.6 texels per pixel at best.
void TestSkyBands::smallViewMinifiesEverywhere()
{
    const QSize viewport(640, 360);
    const QVector<QvSkyBands::Band> bands = QvSkyBands::split(
        settledCamera(), QvProjection::acrossRightAngle(viewport), viewport, kSky, kSkyStacks);
    QCOMPARE(bands.size(), 1);
    QVERIFY(!bands.first().magnified);
}

// Near a pole the longitude squeezes the whole width of the texture into a point.
void TestSkyBands::rowsThroughAPoleAreNotMagnified()
{
    QvCamera camera;
    camera.setBack(QVector3D(0.0f, 0.0f, 1.0f));  // looking straight down at the -Z pole
    camera.setRight(QVector3D(0.0f, 1.0f, 0.0f));
    camera.setUp(QVector3D(-1.0f, 0.0f, 0.0f));
    const QSize viewport(3840, 2160);
    const QVector<QvSkyBands::Band> bands =
        QvSkyBands::split(camera, QvProjection::acrossRightAngle(viewport), viewport, kSky, kSkyStacks);
    QVERIFY(!magnified(bands, viewport.height() / 2 - 1, viewport.height() / 2));
}

void TestSkyBands::nothingToSplitWithoutTextureOrView()
{
    const QvProjection projection = QvProjection::framingFourByThree(QSize(1920, 1080));
    QVERIFY(QvSkyBands::split(settledCamera(), projection, QSize(1920, 1080), QSize(), kSkyStacks).isEmpty());
    QVERIFY(QvSkyBands::split(settledCamera(), projection, QSize(0, 1080), kSky, kSkyStacks).isEmpty());
}

void TestSkyBands::magnifiedBandsLookTheSameWithALinearFilter_data()
{
    QTest::addColumn<bool>("saverView");
    QTest::newRow("the saver's view") << true;
    QTest::newRow("90 degrees across") << false;
}

// The star field with its own filter and with the plain linear one, at a few turns of the sky so
// that the facets fall differently. Below the magnified bands the two differ somewhere: the
// comparison sees a filter that minifies.
void TestSkyBands::magnifiedBandsLookTheSameWithALinearFilter()
{
    QFETCH(bool, saverView);
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    QVERIFY(context.create());
    QVERIFY(context.makeCurrent(&surface));
    const QImage image(QStringLiteral(":/texture/starfield.png"));
    QVERIFY(!image.isNull());
    QScopedPointer<QOpenGLTexture> texture(
        new QOpenGLTexture(image.mirrored(false, true), QOpenGLTexture::GenerateMipMaps));
    const QSize size(1920, 1080);
    const QvCamera camera = settledCamera();
    const QvProjection projection = projectionOf(saverView, size);
    const QVector<QvSkyBands::Band> bands =
        QvSkyBands::split(camera, projection, size, QSize(texture->width(), texture->height()), kSkyStacks);
    bool differs = false;
    for (float spin : {0.0f, 5.0f, 11.0f}) {
        const QOpenGLTexture::Filter own = texture->minificationFilter();
        const QImage mipmapped = skyFrame(*texture, camera, projection, size, spin);
        texture->setMinificationFilter(QOpenGLTexture::Linear);
        const QImage linear = skyFrame(*texture, camera, projection, size, spin);
        texture->setMinificationFilter(own);
        differs = differs || mipmapped != linear;
        for (const QvSkyBands::Band &band : bands) {
            if (!band.magnified)
                continue;
            const QRect rows(0, size.height() - band.y - band.height, size.width(), band.height);
            QVERIFY2(mipmapped.copy(rows) == linear.copy(rows),
                     qPrintable(QStringLiteral("rows %1 to %2 from the bottom differ at a turn of %3 degrees")
                                    .arg(band.y).arg(band.y + band.height - 1).arg(double(spin))));
        }
    }
    QVERIFY(differs);
    texture.reset();
    context.doneCurrent();
}

TELLORIN_GUI_TEST_MAIN(TestSkyBands)
#include "tst_skybands.moc"
