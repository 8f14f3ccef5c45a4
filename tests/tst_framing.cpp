// The featured orbit on screens of every shape, from 9:16 portrait to 32:9: once the camera has
// settled on a body, its highlighted orbit, and the body's centre wherever it is on it, stay
// inside the picture, clear of its outermost 1 %, and outside every panel of the view's layout.
//
// Computed for every shape and body from the program's own drawing: the view's projection for
// that shape and its settled camera load the matrices, the orbit draws itself, and OpenGL's
// feedback mode hands back the window coordinates of what it would have drawn, clipped to the
// picture. Seen on screen on a few rows: the view at full size on a screen large enough, the
// orbit's bright green found by its pixels, with the panels left out so that nothing hides it.

#include "bodies/QvOrbitGL.h"
#include "bodies/QvPlanetGL.h"
#include "harness/GuiTestMain.h"
#include "harness/SettingsFlags.h"
#include "harness/WindowFrames.h"
#include "harness/XDisplay.h"
#include "views/QtSolar1.h"
#include "views/QtSolarLayout.h"

#include <QLineF>
#include <QScopedPointer>
#include <QtTest>
#include <qopengl.h>

#include <cmath>

namespace {

// Every shape of screen that people use, portrait and 5:4 to 32:9; a 3:2 laptop's needs the
// widest margin around the 4:3 field.
const QSize kShapes[] = {{1080, 1920}, {768, 1024}, {1024, 768}, {1280, 1024}, {2256, 1504},
                         {1920, 1200}, {1366, 768}, {1920, 1080}, {2560, 1080}, {3440, 1440},
                         {5120, 1440}};
// Large enough for every shape, one at a time from the top left.
const QSize kScreen(5120, 1920);
const int kMercury = 1; // roster positions: the Sun, then Mercury to Pluto
const int kPluto = 9;
const double kEdgeShare = 0.01;        // of the picture's width and height, kept clear at each edge
const int kSwingFrames = 199;          // the camera's opening swing, after which it only eases
const int kSettleLimit = 2000;         // frames: easing from Pluto's distance to Mercury's takes 250
const int kOrbitPoints = 90;           // a drawn orbit's line loop, QvOrbitGL's
const int kFeedbackValues = 1 << 16;   // room for every vertex of an orbit or of a body's round
const int kScreenTimeoutMs = 20000;    // a frame of 5120x1440 on a loaded machine's llvmpipe

// The program's view, whose projection and layout can be asked of any size of screen while it
// stays small on screen: between two frames, as no paint comes in the meantime.
class ShapedView : public QtSolar1
{
public:
    using QtSolar1::QtSolar1;
    QSize shape; // empty: the view's own size
    QSize getDeviceSize() const override { return shape.isEmpty() ? QtSolar1::getDeviceSize() : shape; }
};

// Features the body at index, in turn from the one featured now, and paints frames until the
// camera has swung up and no longer moves.
void settleOn(QtSolar1 &view, int index)
{
    view.setPlanetRandom(false);
    while (view.getPlanetIndex() != index)
        QVERIFY(QMetaObject::invokeMethod(&view, "slotTimerPlanet"));
    for (int frame = 0; frame < kSettleLimit; ++frame) {
        const float before = view.getCamera().getDistance();
        WindowFrames::paint(view);
        if (view.getFrame() > kSwingFrames && view.getCamera().getDistance() == before)
            return;
    }
    QFAIL(qPrintable(QStringLiteral("the camera still moves, at %1").arg(double(view.getCamera().getDistance()))));
}

QString describe(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// What OpenGL would draw for draw(), as segments in window coordinates from the top left of a
// picture of size, clipped to it; a point drawn is a segment of no length.
template <typename Draw>
QVector<QLineF> drawnSegments(const QSize &size, Draw draw)
{
    QVector<GLfloat> values(kFeedbackValues);
    glFeedbackBuffer(values.size(), GL_2D, values.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint count = glRenderMode(GL_RENDER);
    const auto vertex = [&](int at) { return QPointF(values.at(at), size.height() - values.at(at + 1)); };
    QVector<QLineF> segments;
    for (int i = 0; i < count;) {
        const GLint token = GLint(values.at(i++));
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            segments << QLineF(vertex(i), vertex(i + 2));
            i += 4;
        } else if (token == GL_POINT_TOKEN) {
            segments << QLineF(vertex(i), vertex(i));
            i += 2;
        } else {
            QTest::qFail(qPrintable(QStringLiteral("a primitive other than lines and points: %1").arg(token)),
                         __FILE__, __LINE__);
            return {};
        }
    }
    return segments;
}

struct Area
{
    QString name;
    QRectF rect;
};

// Where a line may not go: the panels of the layout of a picture of size.
QVector<Area> panels(const QSize &size)
{
    const QtSolarLayout layout(size);
    return {{QStringLiteral("the title"), QRectF(layout.title())},
            {QStringLiteral("the information panel"), QRectF(layout.info())},
            {QStringLiteral("the close-up"), QRectF(layout.closeUp())},
            {QStringLiteral("the clock"), QRectF(layout.time())}};
}

// The first points, a pixel apart along the segments, that lie within the picture's outermost
// 1 % or in a panel, with where.
QStringList misplaced(const QVector<QLineF> &segments, const QSize &size)
{
    const QRectF inner(kEdgeShare * size.width(), kEdgeShare * size.height(),
                       (1.0 - 2.0 * kEdgeShare) * size.width(), (1.0 - 2.0 * kEdgeShare) * size.height());
    const QVector<Area> areas = panels(size);
    QStringList found;
    for (const QLineF &segment : segments) {
        const int steps = std::max(1, int(std::ceil(segment.length())));
        for (int step = 0; step <= steps && found.size() < 5; ++step) {
            const QPointF point = segment.pointAt(double(step) / steps);
            const QString at = QStringLiteral("(%1, %2)").arg(point.x(), 0, 'f', 1).arg(point.y(), 0, 'f', 1);
            if (!inner.contains(point))
                found << at + QStringLiteral(" within the outer 1 %");
            for (const Area &area : areas) {
                if (area.rect.contains(point))
                    found << at + QStringLiteral(" under ") + area.name;
            }
        }
    }
    return found;
}

// The featured orbit's bright green, which no texture has: the other orbits are a tenth as bright.
bool highlighted(QRgb pixel)
{
    return qGreen(pixel) >= 128 && qRed(pixel) <= 64 && qBlue(pixel) <= 64;
}

int highlightedPixels(const QImage &picture, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += highlighted(picture.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

} // namespace

class TestFraming : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void orbitStaysInThePicture_data();
    void orbitStaysInThePicture();
    void orbitOnScreenStaysInThePicture_data();
    void orbitOnScreenStaysInThePicture();

private:
    QScopedPointer<ShapedView> view; // small on screen, settled on each body in turn
};

void TestFraming::initTestCase()
{
    view.reset(new ShapedView(SettingsStore::Values()));
    WindowFrames::stopTimers(*view);
    view->setTitle(false);
    view->setInfo(false);
    view->setTime(false);
    view->setPlanet(false);
    view->resize(64, 36);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
}

void TestFraming::cleanupTestCase()
{
    view.reset();
}

void TestFraming::orbitStaysInThePicture_data()
{
    QTest::addColumn<QSize>("shape");
    QTest::addColumn<int>("body");
    // Body by body, so that the camera settles once for each.
    for (int body = kMercury; body <= kPluto; ++body) {
        for (const QSize &shape : kShapes)
            QTest::newRow(qPrintable(describe(shape) + ' ' + view->getPlanets().at(body)->objectName()))
                << shape << body;
    }
}

void TestFraming::orbitStaysInThePicture()
{
    QFETCH(QSize, shape);
    QFETCH(int, body);
    settleOn(*view, body);
    if (QTest::currentTestFailed())
        return;
    const QSharedPointer<QvPlanetGL> planet = view->getPlanets().at(body);

    view->makeCurrent();
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, shape.width(), shape.height());
    view->shape = shape;
    view->loadProjection();
    view->loadView();
    const QVector<QLineF> orbit = drawnSegments(shape, [&] { planet->getOrbit()->draw(true); });
    const float angle = planet->getOrbitAngle();
    const QVector<QLineF> centres = drawnSegments(shape, [&] {
        glBegin(GL_POINTS);
        for (int degree = 0; degree < 360; ++degree) {
            planet->setOrbitAngle(float(degree));
            planet->updatePosition();
            const QVector3D centre = planet->getPosition();
            glVertex3f(centre.x(), centre.y(), centre.z());
        }
        glEnd();
    });
    planet->setOrbitAngle(angle);
    planet->updatePosition();
    view->shape = QSize();
    glPopAttrib();
    view->doneCurrent();

    if (body == kPluto && shape == QSize(1024, 768)) {
        QEXPECT_FAIL("", "a 4:3 screen keeps its picture, in which Pluto's tilted orbit runs under "
                         "the clock and the close-up", Continue);
    }
    const QStringList found = misplaced(orbit + centres, shape);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));
    // Every segment of the loop and every centre is drawn: none lies wholly outside the picture.
    QCOMPARE(orbit.size(), kOrbitPoints);
    QCOMPARE(centres.size(), 360);
}

void TestFraming::orbitOnScreenStaysInThePicture_data()
{
    QTest::addColumn<QSize>("shape");
    QTest::addColumn<int>("body");
    QTest::newRow("1920x1080 Earth") << QSize(1920, 1080) << 3;
    QTest::newRow("3440x1440 Mars") << QSize(3440, 1440) << 4;
    QTest::newRow("1366x768 Venus") << QSize(1366, 768) << 2;
    QTest::newRow("768x1024 Earth") << QSize(768, 1024) << 3;
    QTest::newRow("5120x1440 Pluto") << QSize(5120, 1440) << kPluto;
}

void TestFraming::orbitOnScreenStaysInThePicture()
{
    QFETCH(QSize, shape);
    QFETCH(int, body);
    XDisplay display(qEnvironmentVariable("DISPLAY"));
    QVERIFY(display.isOpen());

    QtSolar1 shown{withFlags({Flag::PlanetOrbit}, 10000)};
    WindowFrames::stopTimers(shown);
    shown.setGeometry(QRect(QPoint(0, 0), QSize(64, 36)));
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    settleOn(shown, body);
    if (QTest::currentTestFailed())
        return;
    shown.setGeometry(QRect(QPoint(0, 0), shape));
    QTRY_COMPARE_WITH_TIMEOUT(shown.getDeviceSize(), shape, kScreenTimeoutMs);

    // A frame at full size on screen: the orbit shows, the length of the picture's width at least.
    const QRect picture(shown.mapToGlobal(QPoint(0, 0)), shape);
    QImage seen;
    const bool orbitShows = QTest::qWaitFor([&] {
        WindowFrames::paint(shown);
        seen = display.grabRoot().copy(picture);
        return highlightedPixels(seen, seen.rect()) >= shape.width();
    }, kScreenTimeoutMs);
    QVERIFY2(orbitShows, "the featured orbit never showed");

    const int edgeX = int(std::ceil(kEdgeShare * shape.width()));
    const int edgeY = int(std::ceil(kEdgeShare * shape.height()));
    const QRect inner = seen.rect().adjusted(edgeX, edgeY, -edgeX, -edgeY);
    const int inPicture = highlightedPixels(seen, seen.rect());
    const int atTheEdges = inPicture - highlightedPixels(seen, inner);
    QVERIFY2(atTheEdges == 0, qPrintable(QStringLiteral("%1 of %2 pixels of the orbit within the outer 1 %")
                                            .arg(atTheEdges).arg(inPicture)));
    for (const Area &area : panels(shape)) {
        const int under = highlightedPixels(seen, area.rect.toRect());
        QVERIFY2(under == 0, qPrintable(QStringLiteral("%1 pixels of the orbit under %2").arg(under).arg(area.name)));
    }
}

TELLORIN_GUI_TEST_MAIN_ON(TestFraming, kScreen)
#include "tst_framing.moc"
