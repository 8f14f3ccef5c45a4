/*
 * Drives QtSolar in real OpenGL contexts and compares what OpenGL holds with figures worked out by
 * hand. Matrices are checked mainly through ProbeView, whose paintGL copies them out of OpenGL; a
 * test changes the view, waits for a new frame and then reads the copies. One shown ProbeView,
 * made in initTestCase, serves the tests of frame counts, eye space and initial state, so camera
 * changes made by one test stay for the next. Tests that call loadProjection directly use views
 * that are not shown, with the offscreen context made current first, because the matrix calls act
 * on whichever context is current.
 */
#include "harness/GuiTestMain.h"
#include "render/Pi.h"
#include "render/QtSolar.h"

#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScopedPointer>
#include <QtTest>
#include <qopengl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const int kFrameTimeoutMs = 60000; // the first frame builds every texture on llvmpipe
const double kDegreesPerRadian = 180.0 / kPi;

using GLMatrix = std::array<GLfloat, 16>; // column-major, as OpenGL hands it out

// A view base that, on each frame, sets up the matrices as every view does and reads them back
// from OpenGL.
class ProbeView : public QtSolar
{
public:
    // Both matrices are zero until the first frame and are overwritten by each later one.
    GLMatrix projection{};
    GLMatrix modelView{};
    // Raised last in paintGL, so once it has gone up both matrices belong to that frame.
    int capturedFrames = 0;

    QvCamera &cameraToMove() { return camera; }

protected:
    // The order matters: loadProjection leaves the model-view matrix at identity, so loadView has
    // to follow it or the camera's transform would be lost. The reads happen here because the
    // view's context is current during paintGL.
    void paintGL() override
    {
        QtSolar::paintGL();
        loadProjection();
        loadView();
        glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
        ++capturedFrames;
    }
};

// Waits until the view has painted a frame that started after this call.
bool waitForNewFrame(ProbeView &view)
{
    // The count is read before the update is requested. Painting happens in the event loop that
    // qWaitFor runs, so a higher count means a frame begun after this point; the result is false
    // if none comes in time.
    const int before = view.capturedFrames;
    view.update();
    return QTest::qWaitFor([&] { return view.capturedFrames > before; }, kFrameTimeoutMs);
}

// QMatrix4x4 reads its sixteen values row by row, so OpenGL's columns arrive as rows and are
// transposed back. Without that, the translation in elements 12 to 14 would land in the bottom row
// and map() would not move points by it.
QMatrix4x4 toMatrix(const GLMatrix &columnMajor)
{
    return QMatrix4x4(columnMajor.data()).transposed();
}

// glFrustum(l, r, b, t, n, f) gives m5 = 2n / (t - b) and, with m10 and m14, n = m14 / (m10 - 1).
double nearPlaneOf(const GLMatrix &projection)
{
    return double(projection[14]) / (double(projection[10]) - 1.0);
}

// Holds only for a frustum centred on the axis, where b = -t turns m5 = 2n / (t - b) into n / t.
// With n = 0.1 and m5 = 4/3, t is 0.075.
double topOf(const GLMatrix &projection)
{
    return nearPlaneOf(projection) / double(projection[5]);
}

// The focal scale is m0 or m5, the reciprocal of the tangent of half the angle: 1.0 gives 2
// atan(1) = 90 degrees.
double fieldOfViewDegrees(GLfloat focalScale)
{
    return 2.0 * std::atan(1.0 / double(focalScale)) * kDegreesPerRadian;
}

bool allFinite(const GLMatrix &matrix)
{
    return std::all_of(matrix.begin(), matrix.end(), [](GLfloat value) { return std::isfinite(value); });
}

} // namespace

// The OpenGL view base: camera and projection as OpenGL receives them, size hints, the state a
// fresh view starts in and the state initializeGL leaves.
class TestView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void freshViewHasNotPaintedYet();
    void sizeHintsAreInches();
    void paintingCountsFrames();
    void projection_data();
    void projection();
    void eyeSpace_data();
    void eyeSpace();
    void loadProjectionResetsModelView();
    void zeroWidthViewKeepsAFiniteProjection();
    void initializeGLEnables_data();
    void initializeGLEnables();
    void initializeGLAppliesTheGreyChrome();

private:
    QScopedPointer<ProbeView> view; // shown once, shared by the tests that need frames
    // With offscreenContext, gives loadProjection a current context without showing a window.
    QOffscreenSurface surface;
    QOpenGLContext offscreenContext;
};

// Waiting for a whole frame, not just for exposure, means that initializeGL has run and the frame
// count is above zero before the first test.
void TestView::initTestCase()
{
    view.reset(new ProbeView);
    view->resize(640, 480);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
    QVERIFY(waitForNewFrame(*view));

    surface.create();
    QVERIFY(offscreenContext.create());
}

void TestView::cleanupTestCase()
{
    view.reset();
}

void TestView::freshViewHasNotPaintedYet()
{
    const QtSolar fresh;
    QCOMPARE(fresh.getFrame(), 0);
    QCOMPARE(fresh.getPlanetIndex(), 3);
    QCOMPARE(fresh.getEye(), QVector3D(1000.0f, 0.0f, 0.0f));
}

// Two by one inches at least and four by two preferred. The resolution is checked first, as the
// pixel sizes below hold only at 96 dots an inch.
void TestView::sizeHintsAreInches()
{
    const QtSolar fresh;
    QCOMPARE(fresh.logicalDpiX(), 96);
    QCOMPARE(fresh.logicalDpiY(), 96);
    QCOMPARE(fresh.minimumSizeHint(), QSize(192, 96));
    QCOMPARE(fresh.sizeHint(), QSize(384, 192));
}

void TestView::paintingCountsFrames()
{
    const int before = view->getFrame();
    QVERIFY(before > 0);
    QVERIFY(waitForNewFrame(*view));
    QVERIFY(view->getFrame() > before);
    // Equal only if the view counts one frame for each paintGL, from the first one on.
    QCOMPARE(view->getFrame(), view->capturedFrames);
}

void TestView::projection_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("horizontalDegrees");
    QTest::addColumn<double>("verticalDegrees");

    // 4:3 as the picture was drawn: 90 degrees across, 2 atan(3/4) up.
    QTest::newRow("1024x768") << QSize(1024, 768) << 0.075 << 90.0 << 73.7398;
    // Elsewhere that field with a margin of 1.17 on the tangents, and more across on a wider
    // view: 2 atan(1.17 * 3/4) up, 2 atan(1.17 * 3/4 * 16/9) across.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 0.08775 << 114.6782 << 82.5339;
    // And more up and down on a narrower one: 2 atan(1.17) across.
    QTest::newRow("square 800x800") << QSize(800, 800) << 0.117 << 98.9589 << 98.9589;
    // Narrower than 4:3, so the width sets the scale: 0.117 either side at the near plane of 0.1,
    // and t = 0.117 * 1920 / 1080 = 0.208, which is 2 atan(2.08) up.
    QTest::newRow("portrait 1080x1920") << QSize(1080, 1920) << 0.208 << 98.9589 << 128.6464;
}

void TestView::projection()
{
    QFETCH(QSize, size);
    QFETCH(double, top);
    QFETCH(double, horizontalDegrees);
    QFETCH(double, verticalDegrees);

    ProbeView sized;
    sized.resize(size);
    sized.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sized));
    // The expected angles depend on the aspect ratio, so a window given another size has to fail
    // here and not as a wrong projection.
    QCOMPARE(sized.size(), size);
    QVERIFY(waitForNewFrame(sized));
    const GLMatrix &p = sized.projection;

    QVERIFY(qAbs(nearPlaneOf(p) - 0.1) < 1e-6);
    QVERIFY2(qAbs(topOf(p) - top) < 1e-6, qPrintable(QString::number(topOf(p), 'g', 9)));
    QVERIFY2(qAbs(fieldOfViewDegrees(p[0]) - horizontalDegrees) < 1e-3,
             qPrintable(QString::number(fieldOfViewDegrees(p[0]), 'g', 9)));
    QVERIFY2(qAbs(fieldOfViewDegrees(p[5]) - verticalDegrees) < 1e-3,
             qPrintable(QString::number(fieldOfViewDegrees(p[5]), 'g', 9)));
    // Centred frustum, perspective divide by the distance in front of the eye.
    QCOMPARE(p[8], 0.0f);
    // Elements 8 and 9 are zero when left and right, and bottom and top, lie evenly about the
    // axis; -1 in element 11 makes w the distance ahead of the eye.
    QCOMPARE(p[9], 0.0f);
    QCOMPARE(p[11], -1.0f);
    // A far plane of 1e10 is so far that the depth scale is -1 to float precision.
    QCOMPARE(p[10], -1.0f);
}

void TestView::eyeSpace_data()
{
    QTest::addColumn<QVector3D>("target");
    QTest::addColumn<float>("distance");
    QTest::addColumn<QVector3D>("back");
    QTest::addColumn<QVector3D>("right");
    QTest::addColumn<QVector3D>("up");
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("inEyeSpace");

    const QvCamera fresh;
    // Takes the axes from a default camera, so these rows also fail if its starting position or
    // orientation changes.
    const auto addFresh = [&](const char *row, const QVector3D &point, const QVector3D &inEyeSpace) {
        QTest::newRow(row) << fresh.getTarget() << fresh.getDistance() << fresh.getBack()
                           << fresh.getRight() << fresh.getUp() << point << inEyeSpace;
    };
    addFresh("fresh: the Sun at the origin is 1000 ahead", QVector3D(0, 0, 0), QVector3D(0, 0, -1000));
    addFresh("fresh: +Y is one unit right", QVector3D(0, 1, 0), QVector3D(1, 0, -1000));
    addFresh("fresh: +Z is one unit up", QVector3D(0, 0, 1), QVector3D(0, 1, -1000));
    addFresh("fresh: +X is one unit nearer", QVector3D(1, 0, 0), QVector3D(0, 0, -999));
    addFresh("fresh: the eye at (1000, 0, 0)", QVector3D(1000, 0, 0), QVector3D(0, 0, 0));

    // Turned a quarter about +Z, looking along -Y at (10, 20, 30) from 500 away.
    const QVector3D target(10, 20, 30);
    // The three axes stay right-handed, right x up = back. The eye is target + 500 * back = (10,
    // 520, 30); the point (8, 20, 30) is (-2, -500, 0) from it, which is 2 along right, 0 along up
    // and -500 along back.
    const QVector3D back(0, 1, 0);
    const QVector3D right(-1, 0, 0);
    const QVector3D up(0, 0, 1);
    QTest::newRow("moved: the target is 500 ahead")
        << target << 500.0f << back << right << up << target << QVector3D(0, 0, -500);
    QTest::newRow("moved: -X is right")
        << target << 500.0f << back << right << up << target + QVector3D(-2, 0, 0) << QVector3D(2, 0, -500);
    QTest::newRow("moved: the eye at (10, 520, 30)")
        << target << 500.0f << back << right << up << QVector3D(10, 520, 30) << QVector3D(0, 0, 0);
}

void TestView::eyeSpace()
{
    QFETCH(QVector3D, target);
    QFETCH(float, distance);
    QFETCH(QVector3D, back);
    QFETCH(QVector3D, right);
    QFETCH(QVector3D, up);
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, inEyeSpace);

    // Each row sets all five values, so none depends on what the row before left in the shared
    // camera. The last row's values remain afterwards.
    QvCamera &camera = view->cameraToMove();
    camera.setTarget(target);
    camera.setDistance(distance);
    camera.setBack(back);
    camera.setRight(right);
    camera.setUp(up);
    QCOMPARE(view->getEye(), target + distance * back);
    // The setters do not touch the captured matrix; only a new frame brings the moved camera into
    // modelView.
    QVERIFY(waitForNewFrame(*view));

    const QVector3D mapped = toMatrix(view->modelView).map(point);
    QVERIFY2((mapped - inEyeSpace).length() < 1e-3,
             qPrintable(QStringLiteral("(%1, %2, %3)").arg(mapped.x()).arg(mapped.y()).arg(mapped.z())));
}

void TestView::loadProjectionResetsModelView()
{
    QVERIFY(offscreenContext.makeCurrent(&surface));
    // Leaves a translation in the model-view matrix and the projection matrix selected, so that
    // neither the identity nor the mode checked below can be there beforehand.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5.0f, 6.0f, 7.0f);
    glMatrixMode(GL_PROJECTION);

    QtSolar fresh;
    fresh.resize(400, 300);
    fresh.loadProjection();

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    QCOMPARE(mode, GLint(GL_MODELVIEW));
    GLMatrix modelView{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    QVERIFY(toMatrix(modelView).isIdentity());
    offscreenContext.doneCurrent();
}

void TestView::zeroWidthViewKeepsAFiniteProjection()
{
    QtSolar empty;
    empty.resize(0, 300);
    QCOMPARE(empty.width(), 0);

    QVERIFY(offscreenContext.makeCurrent(&surface));
    empty.loadProjection();
    GLMatrix p{};
    glGetFloatv(GL_PROJECTION_MATRIX, p.data());
    // Released before the checks, since a failing QVERIFY returns from the test at once and would
    // leave the context current.
    offscreenContext.doneCurrent();

    QVERIFY(allFinite(p));
    // Taken as one pixel wide, narrower than 4:3: 0.117 either side, t = 0.117 * 300 / 1.
    QVERIFY(qAbs(topOf(p) - 35.1) < 1e-4);
    // Element 0 is n / r, about 0.855 here; a width of zero taken as it is would leave no finite
    // aspect ratio to work from.
    QVERIFY(qAbs(p[0] - 0.1f / 0.117f) < 1e-6f);
}

void TestView::initializeGLEnables_data()
{
    QTest::addColumn<GLenum>("capability");

    // The GL names are plain integer literals; the cast gives each row the column's type, which
    // QTest insists on.
    QTest::newRow("GL_DEPTH_TEST") << GLenum(GL_DEPTH_TEST);
    QTest::newRow("GL_LIGHT0") << GLenum(GL_LIGHT0);
    QTest::newRow("GL_LIGHTING") << GLenum(GL_LIGHTING);
    QTest::newRow("GL_LINE_SMOOTH") << GLenum(GL_LINE_SMOOTH);
    QTest::newRow("GL_POINT_SPRITE") << GLenum(GL_POINT_SPRITE);
    QTest::newRow("GL_POLYGON_SMOOTH") << GLenum(GL_POLYGON_SMOOTH);
    QTest::newRow("GL_NORMALIZE") << GLenum(GL_NORMALIZE);
    QTest::newRow("GL_TEXTURE_2D") << GLenum(GL_TEXTURE_2D);
}

void TestView::initializeGLEnables()
{
    QFETCH(GLenum, capability);

    // Outside paintGL the view's context has to be made current by hand. What is read is the state
    // after the frames painted so far, so a capability that painting left switched off would fail
    // too.
    view->makeCurrent();
    const bool enabled = glIsEnabled(capability);
    view->doneCurrent();
    QVERIFY(enabled);
}

void TestView::initializeGLAppliesTheGreyChrome()
{
    GLfloat ambient[4];
    GLfloat diffuse[4];
    GLfloat specular[4];
    GLfloat shininess = 0.0f;
    view->makeCurrent();
    // Reading some values from the front face and others from the back shows that the material
    // covers both: set for the front alone, the back's diffuse would still be OpenGL's default of
    // 0.8 and its shininess 0.
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_BACK, GL_SHININESS, &shininess);
    view->doneCurrent();

    QCOMPARE(QVector4D(ambient[0], ambient[1], ambient[2], ambient[3]), QVector4D(0.5f, 0.5f, 0.5f, 1.0f));
    QCOMPARE(QVector4D(diffuse[0], diffuse[1], diffuse[2], diffuse[3]), QVector4D(0.6f, 0.6f, 0.6f, 1.0f));
    QCOMPARE(QVector4D(specular[0], specular[1], specular[2], specular[3]), QVector4D(0.8f, 0.8f, 0.8f, 1.0f));
    QCOMPARE(shininess, 75.0f);
}

TELLORIN_GUI_TEST_MAIN(TestView)
#include "tst_view.moc"
