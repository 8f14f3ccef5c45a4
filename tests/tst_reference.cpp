// The picture itself, pixel for pixel: a solar-system view on a real X server (Mesa's llvmpipe
// on a private Xvfb) renders a fixed scene, and what reaches the screen is compared with a
// reference image in tests/reference/ made by the plain way of drawing (every sphere with
// gluSphere each frame, every view with its own textures, panels painted afresh); the two with
// the information panel were made again when its text changed, and differ from the first ones
// only in that text and one pixel of the sky. The four 16:9 ones were made again when screens of
// shapes other than 4:3 came to be framed as a 4:3 one: the whole scene shows from further out,
// but for the close-up's box, which is the same to the pixel. The 4:3 one was made before that
// change, which left it as it was. Whatever is done to draw faster must leave these pictures as
// they are.
//
// A picture meant to change is made again by this test: the picture seen where a reference does
// not match goes to the temporary folder under the reference's name, to be looked at and copied
// over it.
//
// The scene is fixed by the frame count and the angles: the repaint and featured-body timers are
// stopped, the camera is settled by 250 frames on a tiny view (the opening swing takes 199 and the
// easing is then closer than single precision can tell), every body's orbit and spin angle is set,
// and three frames are painted on screen at full size. One row changes the featured body after a
// frame at full size showed the one before, so that nothing drawn for that one may linger.
// A reference missing or not matched leaves the picture that was seen, and the difference, in
// the temporary folder.
//
// The same pictures hold on the displays people use, which CTest runs this test under as well:
// a desktop scaled by Qt (QT_SCALE_FACTOR), larger text (QT_FONT_DPI) and OpenGL 1.x without
// shaders (Mesa told to act as such a driver). A scaled view is given the size in
// device-independent pixels that makes the reference's size in device pixels; a size that no
// whole number of them makes is skipped. The close-up view is drawn in its view's frame, at the
// device pixels of its place whatever the scale, and is compared with the rest.

#include "bodies/QvMoonGL.h"
#include "bodies/QvPlanetGL.h"
#include "bodies/QvStarsGL.h"
#include "harness/GuiTestMain.h"
#include "harness/SettingsFlags.h"
#include "harness/WindowFrames.h"
#include "harness/XDisplay.h"
#include "views/QtSolar1.h"
#include "views/QtSolar2.h"
#include "views/QtSolarLayout.h"

#include <QDir>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

const QSize kSettleSize(64, 36);
const int kSettleFrames = 250;
// After the angles are set, the first frame still shows the old places, and the second is lit as
// the first frame's camera saw the Sun (the light is placed before the matrices are loaded).
const int kShownFrames = 3;
const int kChannelTolerance = 24;     // of 255: a pixel within this in every channel is the same
const double kDifferingShare = 0.0005; // of the view's pixels that may differ beyond it: a wrong
                                       // name on a panel of 640x360 changes about 1000
const int kStableScreenTimeoutMs = 20000; // a loaded two-core machine may be slow to show a frame
const int kSceneAttempts = 5;

// The size in device-independent pixels of a view size pixels large on a screen of that ratio;
// empty if no whole number makes it.
QSize logicalSize(const QSize &size, qreal ratio)
{
    const QSize logical = (QSizeF(size) / ratio).toSize();
    return logical * ratio == size ? logical : QSize();
}

void featureInTurn(QtSolar1 &view, int advances)
{
    view.setPlanetRandom(false);
    for (int i = 0; i < advances; ++i)
        QVERIFY(QMetaObject::invokeMethod(&view, "slotTimerPlanet"));
}

// The opening swing takes 199 frames; the easing is then closer than single precision can tell.
void settleCamera(QtSolar1 &view)
{
    WindowFrames::paint(view, kSettleFrames);
}

// Shown first, so that its context is made once: a view's context is made anew when it becomes
// a window of its own. Settled on a tiny view, where frames cost next to nothing.
void showSettled(QtSolar1 &view, const QSize &size)
{
    view.setGeometry(QRect(QPoint(0, 0), kSettleSize));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    settleCamera(view);
    view.setGeometry(QRect(QPoint(0, 0), size));
    QTest::qWait(200);
}

// Angles spread round the circle, different for every body, the same on every run.
void placeBodies(const QvScene &scene)
{
    const QVector<QSharedPointer<QvPlanetGL>> &planets = scene.getPlanets();
    for (int i = 0; i < planets.size(); ++i) {
        planets.at(i)->setOrbitAngle(float(37 * i + 20));
        planets.at(i)->setSpinAngle(float(23 * i + 5));
    }
    scene.getMoon()->setOrbitAngle(200.0f);
    scene.getMoon()->setSpinAngle(70.0f);
    scene.getStars()->setSpinAngle(30.0f);
}

// The root window once two reads in a row agree: the last frame has reached the server.
QImage stableScreen(const XDisplay &display)
{
    QImage previous = display.grabRoot();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < kStableScreenTimeoutMs) {
        QTest::qWait(100);
        QImage current = display.grabRoot();
        if (current == previous)
            return current;
        previous = current;
    }
    return QImage();
}

// The scene of the set angles after kShownFrames frames, as the screen shows it. A paint that the
// test did not ask for (an expose, the resize) may still land in between; then the angles are
// set again and the frames painted again.
QImage fixedScene(QtSolar1 &view, const XDisplay &display)
{
    QtSolar2 *closeUp = view.getPlanetView();
    for (int attempt = 0; attempt < kSceneAttempts; ++attempt) {
        placeBodies(view);
        placeBodies(*closeUp);
        closeUp->selectPlanet(closeUp->getPlanetIndex());
        // A close-up that is shown draws a frame in each of its view's.
        const int frames = view.getFrame() + kShownFrames;
        const int closeUpFrames = closeUp->getFrame() + (closeUp->isVisible() ? kShownFrames : 0);
        while (view.getFrame() < frames)
            WindowFrames::paint(view);
        const QImage screen = stableScreen(display);
        if (!screen.isNull() && view.getFrame() == frames && closeUp->getFrame() == closeUpFrames)
            return screen;
    }
    return QImage();
}

QImage withoutRect(const QImage &image, const QRect &rect)
{
    QImage rest = image;
    QPainter(&rest).fillRect(rect, Qt::black);
    return rest;
}

struct Difference
{
    int pixels = 0;  // beyond the tolerance in some channel
    int largest = 0; // largest difference in any channel
    QImage image;    // white where a pixel differs beyond the tolerance
};

Difference compare(const QImage &seen, const QImage &reference)
{
    Difference difference;
    difference.image = QImage(seen.size(), QImage::Format_RGB32);
    difference.image.fill(Qt::black);
    for (int y = 0; y < seen.height(); ++y) {
        const QRgb *a = reinterpret_cast<const QRgb *>(seen.constScanLine(y));
        const QRgb *b = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        for (int x = 0; x < seen.width(); ++x) {
            const int channel = std::max({std::abs(qRed(a[x]) - qRed(b[x])),
                                          std::abs(qGreen(a[x]) - qGreen(b[x])),
                                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            difference.largest = std::max(difference.largest, channel);
            if (channel > kChannelTolerance) {
                ++difference.pixels;
                difference.image.setPixel(x, y, qRgb(255, 255, 255));
            }
        }
    }
    return difference;
}

QString keep(const QImage &image, const QString &name)
{
    const QString path = QDir::temp().filePath(name);
    image.save(path);
    return path;
}

} // namespace

Q_DECLARE_METATYPE(Flag)

class TestReference : public QObject
{
    Q_OBJECT

private slots:
    void runsOnTheDriverAsked();
    void matchesTheReference_data();
    void matchesTheReference();
    void clockMovesOnScreen();
};

// Under TELLORIN_EXPECT_GL_1 the run is meant for an OpenGL 1.x driver without shaders: make sure
// Mesa's overrides gave one, or the run would prove nothing.
void TestReference::runsOnTheDriverAsked()
{
    if (!qEnvironmentVariableIsSet("TELLORIN_EXPECT_GL_1"))
        QSKIP("a run on the display's own driver");
    QtSolar1 view{SettingsStore::Values()};
    WindowFrames::stopTimers(view);
    view.resize(kSettleSize);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.makeCurrent();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    QVERIFY(context);
    QCOMPARE(context->format().majorVersion(), 1);
    QVERIFY2(!context->functions()->hasOpenGLFeature(QOpenGLFunctions::Shaders), "the context has shaders");
}

void TestReference::matchesTheReference_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("advances"); // of the featured body, in turn from the Earth
    QTest::addColumn<int>("laterAdvances"); // after a frame at full size showed the body before
    QTest::addColumn<QList<Flag>>("shown"); // the display flags on, every other one off
    // No row shows the clock: its banner would change the picture every second.

    QTest::newRow("Earth featured, orbits, title and information")
        << "earth-640x360.png" << QSize(640, 360) << 0 << 0
        << QList<Flag>{Flag::PlanetOrbit, Flag::Title, Flag::Info};
    QTest::newRow("Earth featured on a 4:3 view, orbits, title and information")
        << "earth-640x480.png" << QSize(640, 480) << 0 << 0
        << QList<Flag>{Flag::PlanetOrbit, Flag::Title, Flag::Info};
    QTest::newRow("Mars featured after the Earth was shown, title and information")
        << "mars-after-earth-640x360.png" << QSize(640, 360) << 0 << 1
        << QList<Flag>{Flag::PlanetOrbit, Flag::Title, Flag::Info};
    QTest::newRow("Saturn and its ring in the close-up view, full screen, no orbits or panels")
        << "saturn-closeup-1920x1080.png" << QSize(1920, 1080) << 3 << 0
        << QList<Flag>{Flag::Planet};
    QTest::newRow("Jupiter featured with its close-up view and the title")
        << "jupiter-closeup-960x540.png" << QSize(960, 540) << 2 << 0
        << QList<Flag>{Flag::PlanetOrbit, Flag::Title, Flag::Planet};
}

void TestReference::matchesTheReference()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, advances);
    QFETCH(int, laterAdvances);
    QFETCH(QList<Flag>, shown);
    const bool closeUp = shown.contains(Flag::Planet);

    XDisplay display(qEnvironmentVariable("DISPLAY"));
    QVERIFY(display.isOpen());

    QtSolar1 view{SettingsStore::Values()};
    const qreal ratio = view.devicePixelRatio();
    const QSize logical = logicalSize(size, ratio);
    if (logical.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no whole view makes %1x%2 pixels at a scale of %3")
                             .arg(size.width()).arg(size.height()).arg(ratio)));
    WindowFrames::stopTimers(view);
    view.setPlanetOrbit(shown.contains(Flag::PlanetOrbit));
    view.setTitle(shown.contains(Flag::Title));
    view.setInfo(shown.contains(Flag::Info));
    view.setTime(false);
    view.setPlanet(closeUp);
    featureInTurn(view, advances);
    showSettled(view, logical);
    if (laterAdvances > 0) {
        WindowFrames::paint(view);
        featureInTurn(view, laterAdvances);
        settleCamera(view);
    }

    const QImage screen = fixedScene(view, display);
    QVERIFY2(!screen.isNull(), "no fixed scene reached the screen");
    const QImage seen = screen.copy(QRect(view.mapToGlobal(QPoint(0, 0)) * ratio, size));

    const QString referencePath = QStringLiteral(TELLORIN_SOURCE_DIR "/tests/reference/") + file;
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!reference.isNull(), qPrintable(QStringLiteral("no reference %1; the picture seen is %2")
                                                 .arg(referencePath, keep(seen, file))));
    QCOMPARE(reference.size(), seen.size());

    const Difference difference = compare(seen, reference);
    const int allowed = int(kDifferingShare * size.width() * size.height());
    QVERIFY2(difference.pixels <= allowed,
             qPrintable(QStringLiteral("%1 pixels differ by more than %2 (largest %3), %4 allowed; "
                                       "seen %5, differences %6")
                            .arg(difference.pixels).arg(kChannelTolerance).arg(difference.largest)
                            .arg(allowed).arg(keep(seen, file), keep(difference.image, "diff-" + file))));
}

// The same scene a second later: the time banner, and nothing else, shows the new time.
void TestReference::clockMovesOnScreen()
{
    const QSize size(960, 540);
    XDisplay display(qEnvironmentVariable("DISPLAY"));
    QVERIFY(display.isOpen());

    QtSolar1 view{SettingsStore::Values()};
    const qreal ratio = view.devicePixelRatio();
    const QSize logical = logicalSize(size, ratio);
    QVERIFY(!logical.isEmpty());
    WindowFrames::stopTimers(view);
    view.setTitle(false);
    view.setInfo(false);
    view.setTime(true);
    view.setPlanet(false);
    showSettled(view, logical);
    const QRect area(view.mapToGlobal(QPoint(0, 0)) * ratio, size);

    const QImage before = fixedScene(view, display).copy(area);
    QVERIFY(!before.isNull());
    const QString time = QtSolar1::timeText();
    QVERIFY(QTest::qWaitFor([&time] { return QtSolar1::timeText() != time; }, 3000));
    const QImage after = fixedScene(view, display).copy(area);
    QVERIFY(!after.isNull());

    const QRect banner = QtSolarLayout(size).time();
    QVERIFY2(before.copy(banner) != after.copy(banner), "the banner still shows the earlier time");
    QVERIFY2(withoutRect(before, banner) == withoutRect(after, banner), "more than the banner changed");
}

TELLORIN_GUI_TEST_MAIN(TestReference)
#include "tst_reference.moc"
