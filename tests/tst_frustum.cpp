// Which bodies the main view may leave out, in a real OpenGL context (Mesa's llvmpipe on a
// private Xvfb): a sphere that the view says it excludes gives no pixel when drawn all the same,
// and one that reaches into the view, even by a sliver past an edge or the near plane, is kept.

#include "harness/GuiTestMain.h"
#include "render/QvFrustum.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QVector3D>
#include <QtTest>
#include <qopengl.h>
#include <GL/glu.h>

namespace {

const int kViewSize = 64;
const int kSlices = 24;

// A view 90 degrees wide from 1 to 100 units ahead, turned about the vertical axis.
void loadView(const float &turn)
{
    glViewport(0, 0, kViewSize, kViewSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(turn, 0.0f, 1.0f, 0.0f);
}

// Pixels that a white sphere drawn over black covers.
int coveredPixels(const QVector3D &centre, const float &radius)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPushMatrix();
    glTranslatef(centre.x(), centre.y(), centre.z());
    GLUquadric *sphere = gluNewQuadric();
    gluSphere(sphere, radius, kSlices, kSlices);
    gluDeleteQuadric(sphere);
    glPopMatrix();
    QImage pixels(kViewSize, kViewSize, QImage::Format_RGBA8888);
    glReadPixels(0, 0, kViewSize, kViewSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.bits());
    int covered = 0;
    for (int y = 0; y < kViewSize; ++y) {
        for (int x = 0; x < kViewSize; ++x)
            covered += qRed(pixels.pixel(x, y)) > 0 ? 1 : 0;
    }
    return covered;
}

} // namespace

class TestFrustum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void leavesOutOnlyWhatCannotShow_data();
    void leavesOutOnlyWhatCannotShow();

private:
    QScopedPointer<QOpenGLWidget> view;
};

void TestFrustum::initTestCase()
{
    view.reset(new QOpenGLWidget);
    view->resize(kViewSize, kViewSize);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
    QVERIFY(view->context());
}

void TestFrustum::leavesOutOnlyWhatCannotShow_data()
{
    QTest::addColumn<float>("turn");
    QTest::addColumn<QVector3D>("centre");
    QTest::addColumn<float>("radius");
    QTest::addColumn<bool>("excluded");

    // 10 units ahead, the left edge is at x = -10, and a pixel is 0.3 units wide; a sphere beyond
    // that edge reaches back into the view while its centre lies within 1.41 radii of it.
    QTest::newRow("ahead") << 0.0f << QVector3D(0, 0, -10) << 1.0f << false;
    QTest::newRow("across the left edge") << 0.0f << QVector3D(-10.5f, 0, -10) << 1.0f << false;
    QTest::newRow("its centre past the left edge") << 0.0f << QVector3D(-10.8f, 0, -10) << 1.0f << false;
    QTest::newRow("just beyond the left edge") << 0.0f << QVector3D(-11.5f, 0, -10) << 1.0f << true;
    QTest::newRow("just beyond the top edge") << 0.0f << QVector3D(0, 11.5f, -10) << 1.0f << true;
    QTest::newRow("around the eye") << 0.0f << QVector3D(0, 0, 0) << 3.0f << false;
    QTest::newRow("around the eye, short of the near plane") << 0.0f << QVector3D(0, 0, 0.5f) << 1.0f << true;
    QTest::newRow("reaching past the near plane") << 0.0f << QVector3D(0, 0, -0.5f) << 1.0f << false;
    QTest::newRow("behind the eye") << 0.0f << QVector3D(0, 0, 5) << 1.0f << true;
    QTest::newRow("beyond the far plane") << 0.0f << QVector3D(0, 0, -102) << 1.0f << true;
    QTest::newRow("reaching back from beyond the far plane") << 0.0f << QVector3D(0, 0, -105) << 8.0f << false;
    QTest::newRow("ahead of a turned view") << 90.0f << QVector3D(10, 0, 0) << 1.0f << false;
    QTest::newRow("behind a turned view") << 90.0f << QVector3D(-10, 0, 0) << 1.0f << true;
    QTest::newRow("a ring's reach past the edge") << 0.0f << QVector3D(-15, 0, -10) << 4.0f << false;
}

void TestFrustum::leavesOutOnlyWhatCannotShow()
{
    QFETCH(float, turn);
    QFETCH(QVector3D, centre);
    QFETCH(float, radius);
    QFETCH(bool, excluded);

    view->makeCurrent();
    loadView(turn);
    const QvFrustum frustum;
    QCOMPARE(frustum.excludes(centre, radius), excluded);
    const int covered = coveredPixels(centre, radius);
    if (excluded)
        QCOMPARE(covered, 0);
    else
        QVERIFY2(covered > 0, "the sphere kept shows nowhere: the row does not test what it names");
    view->doneCurrent();
}

TELLORIN_GUI_TEST_MAIN(TestFrustum)
#include "tst_frustum.moc"
