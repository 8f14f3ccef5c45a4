// The celestial bodies as one view builds them: their catalogue values, the step and placement
// of every body, the angles over a month of frames, the Moon's circle round the Earth, the orbit
// path and Saturn's ring geometry. Expected numbers come from the body data table: the per-step
// decrements are 300 / period in single precision, the display sizes and radii are as listed.

#include "bodies/QvMoonGL.h"
#include "bodies/QvOrbitGL.h"
#include "bodies/QvPlanetGL.h"
#include "bodies/QvRingGL.h"
#include "bodies/QvSaturnGL.h"
#include "bodies/QvStarsGL.h"
#include "harness/GuiTestMain.h"
#include "harness/SceneBodies.h"
#include "render/Pi.h"
#include "render/QtSolar.h"
#include "render/QvCamera.h"

#include <QScopedPointer>
#include <QSet>
#include <QtTest>
#include <qopengl.h>

#include <cmath>

namespace {

// 64 800 000 frames. The first factor makes the whole product 64-bit.
const qint64 kMonthOfFrames = qint64(30) * 24 * 3600 * 25; // 30 days at 25 frames a second
// Floats between 256 and 512 lie 2^-15 apart, so rounding to the nearest is off by at most 2^-16,
// about 1.5e-5 degrees.
const float kHalfUlpAt360 = 1.0f / 65536.0f; // rounding of one step on an angle below 512 degrees

// Ten digits, one more than a float needs to be told from its neighbours, so that two vectors
// differing only by rounding also print differently.
QString vectorText(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(double(v.x()), 0, 'g', 10)
        .arg(double(v.y()), 0, 'g', 10).arg(double(v.z()), 0, 'g', 10);
}

// Where a body on a circle of the given radius stands at the given angle, tilted about X, in
// double precision with full-precision pi.
QVector3D circlePoint(double radius, double angleDegrees, double inclinationDegrees)
{
    // The point is found in the flat circle first, then its y is turned about the X axis. Radius
    // 39480 at 90 degrees with a tilt of 17 gives y = 39480 and so about (0, 37755, 11543).
    const double theta = angleDegrees * kPi / 180.0;
    const double tilt = inclinationDegrees * kPi / 180.0;
    const double y = radius * std::sin(theta);
    return QVector3D(float(radius * std::cos(theta)), float(y * std::cos(tilt)), float(y * std::sin(tilt)));
}

} // namespace

// The tests share one view, and its bodies keep the angles and positions the last test left. A
// test therefore sets the angles it needs or measures changes from the present ones; only
// startAngleIsWholeDegree(), which needs untouched bodies, builds a second view.
class TestBodies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rosterOrder();
    void startAngleIsWholeDegree();
    void catalogue_data();
    void catalogue();
    void loadsEveryTexture();
    void stepDecrement_data();
    void stepDecrement();
    void placement_data();
    void placement();
    void inclinationBoundsHeight_data();
    void inclinationBoundsHeight();
    void moonCirclesEarth();
    void fixedAtOrigin_data();
    void fixedAtOrigin();
    void angleAfterMonth_data();
    void angleAfterMonth();
    void keepsMovingThroughMonth_data();
    void keepsMovingThroughMonth();
    void aimCamera_data();
    void aimCamera();

    void orbitPoints_data();
    void orbitPoints();
    void orbitSettersKeepPoints_data();
    void orbitSettersKeepPoints();
    void orbitDrawRestoresState_data();
    void orbitDrawRestoresState();

    void ringEdges();
    void ringSettersRegenerateOwnEdge_data();
    void ringSettersRegenerateOwnEdge();
    void ringStrip();

private:
    void addBodyRows(bool withFixed);

    QScopedPointer<QtSolar> view;
};

void TestBodies::initTestCase()
{
    // The bodies tested below belong to this view, and the drawing tests borrow its GL context, so
    // it has to live until cleanupTestCase().
    view.reset(new QtSolar);
    view->resize(200, 200);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
    // The view loads every texture in its first initialisation, which comes with its first frame.
    QTRY_VERIFY_WITH_TIMEOUT(view->getFrame() > 0, 30000);
}

void TestBodies::cleanupTestCase()
{
    view.reset();
}

// Adds the name column and a row for each body that orbits, the Moon included. The Sun and the
// sky, whose period is 0, join only when withFixed is true.
void TestBodies::addBodyRows(bool withFixed)
{
    QTest::addColumn<QString>("name");
    QStringList names{"Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus",
                      "Neptune", "Pluto", "Moon"};
    if (withFixed)
        names << "Sun" << "Sphere";
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestBodies::rosterOrder()
{
    QStringList names;
    for (const QSharedPointer<QvPlanetGL> &planet : view->getPlanets()) {
        names << planet->objectName();
        // The scene alone owns its bodies: a QObject parent would delete them a second time.
        QCOMPARE(planet->parent(), nullptr);
    }
    QCOMPARE(names, QStringList({"Sun", "Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn",
                                 "Uranus", "Neptune", "Pluto"}));
    QCOMPARE(view->getStars()->objectName(), QStringLiteral("Sphere"));
    QCOMPARE(view->getMoon()->objectName(), QStringLiteral("Moon"));
    // Index 3 is the Earth, counting from the Sun at 0. The Moon must hold that very object, not
    // an equal one, since it follows the Earth's position.
    QCOMPARE(view->getMoon()->getPlanet(), view->getPlanets().at(3).data());
}

void TestBodies::startAngleIsWholeDegree()
{
    // This view is never shown, so no frame has stepped its bodies and their angles are still
    // those of construction.
    QtSolar fresh;
    QList<QvPlanetGL *> bodies{fresh.getStars(), fresh.getMoon()};
    for (const QSharedPointer<QvPlanetGL> &planet : fresh.getPlanets())
        bodies << planet.data();
    for (QvPlanetGL *planet : bodies) {
        const float angle = planet->getOrbitAngle();
        // Whole degrees from 0 to 359 pass; 359.5 fails the floor comparison and 360 the upper
        // bound.
        QVERIFY2(angle >= 0.0f && angle <= 359.0f && angle == std::floor(angle),
                 qPrintable(QString("%1 starts at %2").arg(planet->objectName()).arg(double(angle))));
        QCOMPARE(planet->getSpinAngle(), 0.0f);
        // The position is still the origin whatever the start angle: a body is placed on its
        // circle by step() or updatePosition().
        QCOMPARE(planet->getPosition(), QVector3D());
    }
}

void TestBodies::catalogue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("slices");
    QTest::addColumn<float>("spinSpeed");
    QTest::addColumn<float>("inclination");
    QTest::addColumn<float>("orbitRadius");
    QTest::addColumn<double>("aphelion");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("eccentricity");
    QTest::addColumn<double>("mass");
    QTest::addColumn<double>("obliquity");
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("perihelion");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("semiMajorAxis");

    //                                   size     slices spin    tilt   orbit     aphelion     distance     eccentr.   mass     obliq.  period         speed    perihelion   radius      semi-major
    QTest::newRow("Sun")     << "Sun"     << 220.0f << 100 << 0.5f  << 0.0f  << 0.0f     << 0.0         << 0.0         << 0.0       << 333.0   << 0.0   << 0.0           << 0.0    << 0.0         << 1391000.0 << 0.0;
    // For the planets the orbit radius in scene units is 1000 times the distance: 0.39 gives 390
    // for Mercury, 39.48 gives 39480 for Pluto.
    QTest::newRow("Mercury") << "Mercury" << 40.0f  << 40  << 0.5f  << 0.0f  << 390.0f   << 0.466697    << 0.39        << 0.20563   << 0.055   << 0.1   << 87.9691       << 47.362 << 0.307499    << 2439.7    << 0.387098;
    QTest::newRow("Venus")   << "Venus"   << 70.0f  << 50  << 0.5f  << 0.0f  << 720.0f   << 0.728213    << 0.72        << 0.006772  << 0.815   << 177.0 << 224.701       << 35.02  << 0.71844     << 6051.8    << 0.723332;
    QTest::newRow("Earth")   << "Earth"   << 80.0f  << 70  << 0.5f  << 0.0f  << 1000.0f  << 1.017       << 1.0         << 0.0167086 << 1.0     << 23.0  << 365.256363004 << 29.78  << 0.98327     << 6378.1    << 1.0;
    QTest::newRow("Mars")    << "Mars"    << 50.0f  << 50  << 0.5f  << 0.0f  << 1520.0f  << 1.666       << 1.52        << 0.0934    << 0.107   << 25.0  << 686.971       << 24.007 << 1.382       << 3396.2    << 1.523679;
    QTest::newRow("Jupiter") << "Jupiter" << 160.0f << 80  << 0.5f  << 0.0f  << 5200.0f  << 5.4588      << 5.2         << 0.0489    << 317.8   << 3.0   << 4332.59       << 13.07  << 4.9501      << 71492.0   << 5.2044;
    QTest::newRow("Saturn")  << "Saturn"  << 120.0f << 60  << 0.5f  << 0.0f  << 9580.0f  << 10.1238     << 9.58        << 0.0565    << 95.159  << 27.0  << 10759.22      << 9.68   << 9.0412      << 60268.0   << 9.5826;
    QTest::newRow("Uranus")  << "Uranus"  << 100.0f << 60  << 0.5f  << 0.0f  << 19200.0f << 20.11       << 19.2        << 0.046381  << 14.536  << 98.0  << 30688.5       << 6.8    << 18.33       << 25559.0   << 19.2184;
    QTest::newRow("Neptune") << "Neptune" << 100.0f << 50  << 0.5f  << 0.0f  << 30050.0f << 30.33       << 30.05       << 0.009456  << 17.147  << 30.0  << 60182.0       << 5.43   << 29.81       << 24764.0   << 30.110387;
    QTest::newRow("Pluto")   << "Pluto"   << 30.0f  << 30  << 0.5f  << 17.0f << 39480.0f << 49.305      << 39.48       << 0.2488    << 0.00218 << 120.0 << 90560.0       << 5.43   << 29.658      << 1195.0    << 39.48;
    // The Moon's distances are from the Earth: 0.00257 astronomical units is about 384 000 km. Its
    // orbit radius leaves the scale of the planets, which would give 2.7 units and put it inside
    // the Earth's sphere of radius 80.
    QTest::newRow("Moon")    << "Moon"    << 10.0f  << 10  << 0.5f  << 5.14f << 125.0f   << 0.002709932 << 0.002673835 << 0.0549    << 0.0123  << 0.0   << 27.321661     << 1.022  << 0.002423831 << 1738.1    << 0.00257;
    // The sky spins at a tenth of the other bodies' speed, 0.05 instead of 0.5 degrees per step.
    QTest::newRow("Sphere")  << "Sphere"  << 10.0f  << 25  << 0.05f << 0.0f  << 0.0f     << 0.0         << 0.0         << 0.0       << 0.0     << 0.0   << 0.0           << 0.0    << 0.0         << 10000.0   << 0.0;
}

void TestBodies::catalogue()
{
    QFETCH(QString, name);
    QvPlanetGL *planet = bodyNamed(*view, name);
    // Stops here if the view has no body of that name, before the pointer is used.
    QVERIFY(planet);

    // QTEST looks up the column by the type of the value it is given, so a getter's return type
    // and its column's type must stay the same: float for the display values, int for the slices,
    // double for the astronomical ones.
    QTEST(planet->getSize(), "size");
    QTEST(planet->getSlices(), "slices");
    QTEST(planet->getSpinSpeed(), "spinSpeed");
    QTEST(planet->getInclination(), "inclination");
    QTEST(planet->getOrbitRadius(), "orbitRadius");
    QTEST(planet->getAphelion(), "aphelion");
    QTEST(planet->getDistance(), "distance");
    QTEST(planet->getEccentricity(), "eccentricity");
    QTEST(planet->getMass(), "mass");
    QTEST(planet->getObliquity(), "obliquity");
    QTEST(planet->getOrbitalPeriod(), "period");
    QTEST(planet->getOrbitalSpeed(), "speed");
    QTEST(planet->getPerihelion(), "perihelion");
    QTEST(planet->getRadius(), "radius");
    QTEST(planet->getSemiMajorAxis(), "semiMajorAxis");
    // The drawn path is the circle the body travels on.
    QTEST(planet->getOrbit()->getRadius(), "orbitRadius");
    QTEST(planet->getOrbit()->getInclination(), "inclination");
}

void TestBodies::loadsEveryTexture()
{
    QList<QvPlanetGL *> bodies{view->getStars(), view->getMoon()};
    for (const QSharedPointer<QvPlanetGL> &planet : view->getPlanets())
        bodies << planet.data();
    // The name in the message tells which of the twelve bodies has no texture.
    for (QvPlanetGL *planet : bodies)
        QVERIFY2(planet->hasTexture(), qPrintable(planet->objectName()));
    // The cast gives null if the body named Saturn is not a QvSaturnGL. Its ring has a texture of
    // its own, which the loop above does not cover.
    auto *saturn = qobject_cast<QvSaturnGL *>(bodyNamed(*view, "Saturn"));
    QVERIFY(saturn);
    QVERIFY(saturn->getRing()->hasTexture());
}

void TestBodies::stepDecrement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("decrement"); // [degrees per step], 300 / period in single precision
    QTest::addColumn<float>("spin");      // [degrees per step]

    // A revolution takes 360 / (300 / period) = 1.2 x period steps. For the Earth 300 / 365.256 is
    // 0.8213 degrees, which makes about 438 steps, or 17.5 seconds at 25 frames a second.
    QTest::newRow("Mercury") << "Mercury" << 3.4102883f << 0.5f;
    QTest::newRow("Venus") << "Venus" << 1.3351076f << 0.5f;
    QTest::newRow("Earth") << "Earth" << 0.8213409f << 0.5f;
    QTest::newRow("Mars") << "Mars" << 0.43669966f << 0.5f;
    QTest::newRow("Jupiter") << "Jupiter" << 0.069242649f << 0.5f;
    QTest::newRow("Saturn") << "Saturn" << 0.027883062f << 0.5f;
    QTest::newRow("Uranus") << "Uranus" << 0.0097756488f << 0.5f;
    QTest::newRow("Neptune") << "Neptune" << 0.0049848794f << 0.5f;
    QTest::newRow("Pluto") << "Pluto" << 0.0033127209f << 0.5f;
    QTest::newRow("Moon") << "Moon" << 10.980299f << 0.5f;
    // With a period of 0 the step must be 0, not the infinity that 300 / 0 would give.
    QTest::newRow("Sun does not orbit") << "Sun" << 0.0f << 0.5f;
    QTest::newRow("sky does not orbit") << "Sphere" << 0.0f << 0.05f;
}

void TestBodies::stepDecrement()
{
    QFETCH(QString, name);
    QFETCH(float, decrement);
    QFETCH(float, spin);
    QvPlanetGL *planet = bodyNamed(*view, name);
    QVERIFY(planet);

    // From zero both results are exact: one subtraction or addition of the step itself.
    planet->setOrbitAngle(0.0f);
    planet->setSpinAngle(0.0f);
    planet->step();
    // The orbit angle falls with each step while the spin angle rises, hence the minus sign on
    // this one only.
    QCOMPARE(-planet->getOrbitAngle(), decrement);
    QCOMPARE(planet->getSpinAngle(), spin);
}

void TestBodies::placement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("angle");
    QTest::addColumn<QVector3D>("position");

    const float sin17 = float(std::sin(17.0 * kPi / 180.0));
    const float cos17 = float(std::cos(17.0 * kPi / 180.0));
    // Angle 0 lies on +X and 90 on +Y, so a falling angle carries a body clockwise seen from +Z.
    QTest::newRow("Earth at 0") << "Earth" << 0.0f << QVector3D(1000.0f, 0.0f, 0.0f);
    QTest::newRow("Earth at 90") << "Earth" << 90.0f << QVector3D(0.0f, 1000.0f, 0.0f);
    QTest::newRow("Mars at 180") << "Mars" << 180.0f << QVector3D(-1520.0f, 0.0f, 0.0f);
    // Angles run below zero as the bodies step, so a negative one must place a body as well: -90
    // is the same point as 270.
    QTest::newRow("Mercury at -90") << "Mercury" << -90.0f << QVector3D(0.0f, -390.0f, 0.0f);
    QTest::newRow("Saturn at 45") << "Saturn" << 45.0f
                                  << QVector3D(9580.0f / std::sqrt(2.0f), 9580.0f / std::sqrt(2.0f), 0.0f);
    // The tilt turns the circle about the X axis, so the points at 0 and 180 degrees stay in the
    // plane and those at 90 and 270 leave it the farthest.
    QTest::newRow("Pluto at 0, on the tilt axis") << "Pluto" << 0.0f << QVector3D(39480.0f, 0.0f, 0.0f);
    // About (0, 37755, 11543): the tilt shares the radius of 39480 out between y and z.
    QTest::newRow("Pluto at 90, highest") << "Pluto" << 90.0f
                                          << QVector3D(0.0f, 39480.0f * cos17, 39480.0f * sin17);
    QTest::newRow("Pluto at 270, lowest") << "Pluto" << 270.0f
                                          << QVector3D(0.0f, -39480.0f * cos17, -39480.0f * sin17);
    QTest::newRow("Sun at any angle") << "Sun" << 123.0f << QVector3D();
    QTest::newRow("sky at any angle") << "Sphere" << 321.0f << QVector3D();
}

void TestBodies::placement()
{
    QFETCH(QString, name);
    QFETCH(float, angle);
    QFETCH(QVector3D, position);
    QvPlanetGL *planet = bodyNamed(*view, name);
    QVERIFY(planet);

    // updatePosition() places the body at exactly this angle. A step() would lower the angle by
    // the decrement first.
    planet->setOrbitAngle(angle);
    planet->updatePosition();
    // 1e-6 of the orbit radius: float positions and the 12-digit pi of the placement.
    const float tolerance = 1e-6f * planet->getOrbitRadius() + 1e-4f;
    // The tolerance comes to about 0.04 units for Pluto. For the Sun and the sky the radius is 0,
    // so only the fixed 1e-4 is left.
    const float error = (planet->getPosition() - position).length();
    QVERIFY2(error <= tolerance, qPrintable(QString("expected %1 got %2")
                                                .arg(vectorText(position), vectorText(planet->getPosition()))));
}

void TestBodies::inclinationBoundsHeight_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("maxHeight"); // orbit radius x sin(inclination) [scene units]

    QTest::newRow("Earth stays in the plane") << "Earth" << 0.0;
    QTest::newRow("Jupiter stays in the plane") << "Jupiter" << 0.0;
    QTest::newRow("Neptune stays in the plane") << "Neptune" << 0.0;
    QTest::newRow("Pluto tilted 17 degrees") << "Pluto" << 39480.0 * std::sin(17.0 * kPi / 180.0);
}

void TestBodies::inclinationBoundsHeight()
{
    QFETCH(QString, name);
    QFETCH(double, maxHeight);
    QvPlanetGL *planet = bodyNamed(*view, name);
    QVERIFY(planet);

    // One whole revolution, step by step: 1.2 x period steps.
    const int steps = int(std::ceil(1.2 * planet->getOrbitalPeriod())) + 1;
    // The body starts at whatever angle it has, and a whole revolution passes both the highest and
    // the lowest point from there: 440 steps for the Earth, some 108 700 for Pluto. Starting both
    // extremes at 0 suits an orbit in the plane, where they must stay 0.
    float lowest = 0.0f;
    float highest = 0.0f;
    for (int i = 0; i < steps; ++i) {
        planet->step();
        lowest = std::min(lowest, planet->getPosition().z());
        highest = std::max(highest, planet->getPosition().z());
    }
    // Pluto's step of 0.0033 degrees passes within 1 - cos(0.0017 degrees) of the top; the rest
    // is float rounding of positions some 40000 units out.
    const double tolerance = 1e-5 * maxHeight + 1e-3;
    QVERIFY2(std::abs(highest - maxHeight) <= tolerance, qPrintable(QString("highest %1").arg(double(highest))));
    // The lowest point mirrors the highest at -maxHeight, so here the sum has to vanish.
    QVERIFY2(std::abs(lowest + maxHeight) <= tolerance, qPrintable(QString("lowest %1").arg(double(lowest))));
}

void TestBodies::moonCirclesEarth()
{
    QvPlanetGL *earth = bodyNamed(*view, "Earth");
    QvPlanetGL *moon = bodyNamed(*view, "Moon");
    // The height of the tilted circle at its top. It serves as a bound, since the Moon's coarse
    // steps of about 11 degrees need not land on the top itself.
    const double maxHeight = 125.0 * std::sin(5.14 * kPi / 180.0); // about 11.2 scene units
    // Three Moon revolutions (about 33 steps each).
    for (int i = 0; i < 100; ++i) {
        // The Earth first: the Moon reads the Earth's new position in its step.
        earth->step();
        moon->step();
        // Taking away the Earth's position leaves the Moon's own circle, free of the Earth's
        // motion round the Sun.
        const QVector3D offset = moon->getPosition() - earth->getPosition();
        // The positions lie some 1000 units out, where floats are about 6e-5 apart, so the
        // difference of two of them cannot give 125 exactly.
        QVERIFY2(std::abs(offset.length() - 125.0f) <= 1e-3f,
                 qPrintable(QString("step %1: distance %2").arg(i).arg(double(offset.length()))));
        QVERIFY2(std::abs(offset.z()) <= maxHeight + 1e-3,
                 qPrintable(QString("step %1: height %2").arg(i).arg(double(offset.z()))));
        // The path drawn for the Moon has to move along with the Earth, so its centre is compared
        // after each step and not only at the end.
        QCOMPARE(moon->getOrbit()->getCenter(), earth->getPosition());
        QCOMPARE(moon->getOrbit()->getRadius(), 125.0f);
    }
}

void TestBodies::fixedAtOrigin_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Sun") << "Sun";
    QTest::newRow("sky") << "Sphere";
}

void TestBodies::fixedAtOrigin()
{
    QFETCH(QString, name);
    QvPlanetGL *planet = bodyNamed(*view, name);
    QVERIFY(planet);
    // The period is zero: a body that divided by it would leave the origin for infinity or NaN.
    QCOMPARE(planet->getOrbitalPeriod(), 0.0);

    // The angle is random as far as this test knows, so it is compared with itself: a body with no
    // period must leave it alone.
    const float angle = planet->getOrbitAngle();
    // Starting the spin at zero makes the total easy to tell: 100 steps give 50 degrees for the
    // Sun and 5 for the sky.
    planet->setSpinAngle(0.0f);
    for (int i = 0; i < 100; ++i) {
        planet->step();
        QCOMPARE(planet->getPosition(), QVector3D());
        QCOMPARE(planet->getOrbitAngle(), angle);
    }
    // 0.05 has no exact binary form, so a hundred additions of it gather a little rounding, which
    // the tolerance takes in.
    QVERIFY(qAbs(planet->getSpinAngle() - 100.0f * planet->getSpinSpeed()) < 1e-3f);
}

void TestBodies::angleAfterMonth_data()
{
    addBodyRows(true);
}

// Reaches the end of the month by arithmetic instead of 64.8 million steps, which keeps it quick
// enough for all twelve bodies. One real step from there is then checked for the change of both
// angles, for their range and for the position.
void TestBodies::angleAfterMonth()
{
    QFETCH(QString, name);
    QvPlanetGL *planet = bodyNamed(*view, name);
    QVERIFY(planet);
    QvPlanetGL *earth = bodyNamed(*view, "Earth");

    // The angles a month of frames leaves, worked out in double precision from the start angle.
    const double start = planet->getOrbitAngle();
    // The quotient is rounded to float because the body steps by a float. The rounding can be 3e-8
    // degrees for the Earth, which over 64.8 million steps would add up to almost 2 degrees if
    // this sum left it out. A period of 0 means no movement and must not be divided by.
    const double decrement = planet->getOrbitalPeriod() > 0.0 ? double(float(300.0 / planet->getOrbitalPeriod())) : 0.0;
    const double spin = planet->getSpinSpeed();
    // fmod keeps the sign of its first argument, so a body that has moved gets an angle between
    // -360 and 0, while a fixed one keeps its start angle.
    const double orbitThen = std::fmod(start - kMonthOfFrames * decrement, 360.0);
    // At 0.5 degrees a step the month makes 32 400 000 degrees, exactly 90 000 turns, so the spin
    // comes out as 0.
    const double spinThen = std::fmod(kMonthOfFrames * spin, 360.0);
    planet->setOrbitAngle(float(orbitThen));
    planet->setSpinAngle(float(spinThen));
    // The Moon circles the Earth's position, so the Earth is placed first. Its angle does not
    // matter, as the expected point below is measured from wherever it stands.
    if (planet == view->getMoon())
        earth->step();
    const float orbitBefore = planet->getOrbitAngle();
    const float spinBefore = planet->getSpinAngle();
    planet->step();

    // One step still moves each angle by its own amount, up to the rounding of one float
    // operation on an angle below 360 degrees.
    const double orbitMoved = std::remainder(double(orbitBefore) - planet->getOrbitAngle(), 360.0);
    // remainder() brings the difference into -180 to 180 and so removes a wrap. If the orbit angle
    // goes from -359.9 to -0.7213, the plain difference is -359.1787, and adding 360 gives the
    // true step of 0.8213.
    const double spinMoved = std::remainder(double(planet->getSpinAngle()) - spinBefore, 360.0);
    QVERIFY2(std::abs(orbitMoved - decrement) <= kHalfUlpAt360,
             qPrintable(QString("orbit moved %1, expected %2").arg(orbitMoved, 0, 'g', 10).arg(decrement, 0, 'g', 10)));
    QVERIFY2(std::abs(spinMoved - spin) <= kHalfUlpAt360,
             qPrintable(QString("spin moved %1, expected %2").arg(spinMoved, 0, 'g', 10).arg(spin, 0, 'g', 10)));
    // The angles have to stay small for the steps to count. Left unreduced, the Earth's would
    // reach about 53 million degrees, where floats lie 4 apart and a step of 0.82 would be rounded
    // away.
    QVERIFY(planet->getOrbitAngle() > -360.0f && planet->getOrbitAngle() <= 360.0f);
    QVERIFY(planet->getSpinAngle() > -360.0f && planet->getSpinAngle() <= 360.0f);

    // Where the unreduced angle of the next frame puts the body, in double precision.
    const double orbitNext = start - (kMonthOfFrames + 1) * decrement;
    // The Moon's circle is centred on the Earth, which has not moved since the Moon's step; the
    // other bodies circle the origin.
    const QVector3D center = planet == view->getMoon() ? earth->getPosition() : QVector3D();
    const QVector3D expected = center + circlePoint(planet->getOrbitRadius(), orbitNext, planet->getInclination());
    // Two roundings of the angle (about 3e-5 degrees) along the radius, plus float positions.
    const float tolerance = 2e-6f * (planet->getOrbitRadius() + center.length()) + 1e-3f;
    // The allowed error is about 0.08 units for Pluto. The Moon's includes the Earth's distance
    // through center.length(), since its position carries the rounding of that larger number.
    const float error = (planet->getPosition() - expected).length();
    QVERIFY2(error <= tolerance, qPrintable(QString("expected %1 got %2, error %3")
                                                .arg(vectorText(expected), vectorText(planet->getPosition()))
                                                .arg(double(error))));
}

void TestBodies::keepsMovingThroughMonth_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Earth") << "Earth";
    QTest::newRow("Pluto, the slowest") << "Pluto";
}

// Takes the whole month in real steps, so the rounding of each one is in the result. The final
// angle is therefore not compared with a computed one; what counts is that one more step still
// moves the body by the right amount.
void TestBodies::keepsMovingThroughMonth()
{
    QFETCH(QString, name);
    QvPlanetGL *planet = bodyNamed(*view, name);
    QVERIFY(planet);
    // Rounded to float like the body's own step. Both rows have a period above 0, so the division
    // needs no guard.
    const float decrement = float(300.0 / planet->getOrbitalPeriod());

    // Every frame of a 30-day run, one step each, as the views do.
    for (qint64 frame = 0; frame < kMonthOfFrames; ++frame)
        planet->step();

    QVERIFY(planet->getOrbitAngle() > -360.0f && planet->getOrbitAngle() <= 360.0f);
    QVERIFY(planet->getSpinAngle() > -360.0f && planet->getSpinAngle() <= 360.0f);
    const float orbitBefore = planet->getOrbitAngle();
    const float spinBefore = planet->getSpinAngle();
    // A copy, taken before the extra step, for the distance moved in that step.
    const QVector3D positionBefore = planet->getPosition();
    planet->step();
    // remainder() takes out the full turn if this very step happens to wrap the angle.
    const double orbitMoved = std::remainder(double(orbitBefore) - planet->getOrbitAngle(), 360.0);
    const double spinMoved = std::remainder(double(planet->getSpinAngle()) - spinBefore, 360.0);
    QVERIFY2(std::abs(orbitMoved - decrement) <= kHalfUlpAt360, qPrintable(QString("orbit moved %1").arg(orbitMoved)));
    QVERIFY2(std::abs(spinMoved - 0.5) <= kHalfUlpAt360, qPrintable(QString("spin moved %1").arg(spinMoved)));
    // The chord of one step on the orbit circle.
    const double chord = 2.0 * planet->getOrbitRadius() * std::sin(decrement * kPi / 360.0);
    // The Earth moves about 14.3 units a step, Pluto only about 2.28. The margin is two percent
    // because the rounding of Pluto's angle alone can be near half a percent of its 0.0033-degree
    // step, and its coordinates are floats up to 0.004 apart.
    QVERIFY2(std::abs((planet->getPosition() - positionBefore).length() - chord) <= 2e-2 * chord,
             qPrintable(QString("moved %1, chord %2").arg(double((planet->getPosition() - positionBefore).length())).arg(chord)));
}

void TestBodies::aimCamera_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("distance"); // 2.9 display radii

    QTest::newRow("Earth at 0") << "Earth" << 0.0f << 232.0f;
    QTest::newRow("Earth at 90") << "Earth" << 90.0f << 232.0f;
    QTest::newRow("Saturn at 200") << "Saturn" << 200.0f << 348.0f;
    QTest::newRow("Jupiter at -30") << "Jupiter" << -30.0f << 464.0f;
}

void TestBodies::aimCamera()
{
    QFETCH(QString, name);
    QFETCH(float, angle);
    QFETCH(float, distance);
    QvPlanetGL *planet = bodyNamed(*view, name);
    QVERIFY(planet);
    // The angle and the position are set together, since the camera is to aim at the place where
    // the body stands and not only along its angle.
    planet->setOrbitAngle(angle);
    planet->updatePosition();

    QvCamera camera;
    camera.setUp(QVector3D(1.0f, 0.0f, 0.0f)); // whatever came before is reset
    planet->aimCamera(camera);

    const double theta = angle * kPi / 180.0;
    QCOMPARE(camera.getDistance(), distance);
    QCOMPARE(camera.getTarget(), planet->getPosition());
    QCOMPARE(camera.getUp(), QVector3D(0.0f, 0.0f, 1.0f));
    // The camera's back vector points from the body to the Sun. For the Earth at 0 degrees it is
    // (-1, 0, 0), which puts the eye at x = 1000 - 232 = 768.
    const QVector3D back(float(-std::cos(theta)), float(-std::sin(theta)), 0.0f);
    // The cross product of up and back: with up on +Z and back (-1, 0, 0) it gives (0, -1, 0).
    const QVector3D right(float(std::sin(theta)), float(-std::cos(theta)), 0.0f);
    QVERIFY2((camera.getBack() - back).length() < 1e-5f, qPrintable(vectorText(camera.getBack())));
    QVERIFY2((camera.getRight() - right).length() < 1e-5f, qPrintable(vectorText(camera.getRight())));
    // The eye stands between the body and the Sun.
    const QVector3D eye = camera.getTarget() + camera.getDistance() * camera.getBack();
    QVERIFY(eye.length() < planet->getPosition().length());
}

void TestBodies::orbitPoints_data()
{
    QTest::addColumn<float>("radius");
    QTest::newRow("fresh path, radius 1") << 1.0f;
    QTest::newRow("the Sun's, radius 0") << 0.0f;
    QTest::newRow("the Earth's") << 1000.0f;
    QTest::newRow("Pluto's") << 39480.0f;
}

void TestBodies::orbitPoints()
{
    QFETCH(float, radius);
    QvOrbitGL orbit(nullptr);
    // A new path already has radius 1, so that row leaves the setter out and checks the points
    // made by the constructor.
    if (radius != 1.0f)
        orbit.setRadius(radius);

    const QVector<QVector2D> &points = orbit.getPoints();
    // 90 points at 4 degrees close the circle without repeating the first.
    QCOMPARE(points.size(), 90);
    // 4 degrees apart, point 0 on +Y, running clockwise seen from +Z as the bodies do.
    for (int i = 0; i < points.size(); ++i) {
        // Sine on x and cosine on y put point 0 on +Y. With radius 1000, point 15 stands at 60
        // degrees and so at about (866, 500).
        const double theta = i * 4.0 * kPi / 180.0;
        const QVector2D expected(float(radius * std::sin(theta)), float(radius * std::cos(theta)));
        // The tolerance shrinks with the radius; at radius 0 it is 0 as well, and the points must
        // be exactly the origin.
        QVERIFY2((points[i] - expected).length() <= 1e-6f * radius,
                 qPrintable(QString("point %1: (%2, %3)").arg(i).arg(double(points[i].x())).arg(double(points[i].y()))));
    }
}

void TestBodies::orbitSettersKeepPoints_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<bool>("regenerates");
    QTest::newRow("radius") << "radius" << true;
    QTest::newRow("inclination") << "inclination" << false;
    QTest::newRow("centre") << "centre" << false;
}

// Only the radius shapes the stored points. The tilt and the centre must leave them as they are,
// which matters for the Moon, whose path gets a new centre at each step.
void TestBodies::orbitSettersKeepPoints()
{
    QFETCH(QString, setter);
    QFETCH(bool, regenerates);
    QvOrbitGL orbit(nullptr);
    orbit.setRadius(500.0f);
    // A copy, not a reference: QVector shares its data until one side changes, so this keeps the
    // old points when the setter makes new ones.
    const QVector<QVector2D> before = orbit.getPoints();

    if (setter == "radius")
        orbit.setRadius(700.0f);
    else if (setter == "inclination")
        orbit.setInclination(17.0f);
    else
        orbit.setCenter(QVector3D(10.0f, 20.0f, 30.0f));

    QCOMPARE(orbit.getPoints().size(), 90);
    // One comparison serves both cases: the points must differ for the radius and be equal for the
    // other two setters.
    QCOMPARE(orbit.getPoints() != before, regenerates);
    if (regenerates)
        QCOMPARE(orbit.getPoints().at(0), QVector2D(0.0f, 700.0f));
}

void TestBodies::orbitDrawRestoresState_data()
{
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("lightingBefore");
    QTest::addColumn<bool>("texturingBefore");

    QTest::newRow("dim, from the view's state") << false << true << true;
    QTest::newRow("highlighted, from the view's state") << true << true << true;
    QTest::newRow("dim, from lighting and texturing off") << false << false << false;
    QTest::newRow("highlighted, from lighting off") << true << false << true;
}

// After draw() lighting and texturing are on and the colour is white, whatever they were before.
// It sets a fixed state rather than putting back the old one, as the rows that begin with them off
// show.
void TestBodies::orbitDrawRestoresState()
{
    QFETCH(bool, highlighted);
    QFETCH(bool, lightingBefore);
    QFETCH(bool, texturingBefore);

    // GL calls act on the current context, so the view's must be current from here until
    // doneCurrent().
    view->makeCurrent();
    lightingBefore ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    texturingBefore ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    // Red, so that the white found afterwards can only have been set by draw().
    glColor3f(1.0f, 0.0f, 0.0f);
    GLint depthBefore = 0;
    // An unequal number of matrix pushes and pops in draw() would show as a changed stack depth.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

    // Pluto's path is used because it is tilted by 17 degrees, unlike those of the other planets.
    bodyNamed(*view, "Pluto")->getOrbit()->draw(highlighted);

    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    // The results are kept in variables and compared only after doneCurrent(): a failing QCOMPARE
    // returns at once and would leave the context current.
    const bool lighting = glIsEnabled(GL_LIGHTING);
    const bool texturing = glIsEnabled(GL_TEXTURE_2D);
    const GLenum error = glGetError();
    view->doneCurrent();

    QCOMPARE(colour[0], 1.0f);
    QCOMPARE(colour[1], 1.0f);
    QCOMPARE(colour[2], 1.0f);
    QVERIFY(lighting);
    QVERIFY(texturing);
    QCOMPARE(depthAfter, depthBefore);
    QCOMPARE(error, GLenum(GL_NO_ERROR));
}

void TestBodies::ringEdges()
{
    auto *saturn = qobject_cast<QvSaturnGL *>(bodyNamed(*view, "Saturn"));
    QVERIFY(saturn);
    const QvRingGL *ring = saturn->getRing();
    // 10 and 100 scene units outside the sphere's display radius of 120.
    QCOMPARE(ring->getInnerRadius(), 130.0f);
    QCOMPARE(ring->getOuterRadius(), 220.0f);
    QCOMPARE(ring->getInner().size(), 90);
    QCOMPARE(ring->getOuter().size(), 90);
    // Point 0 on +X, counter-clockwise seen from +Z, 4 degrees apart.
    for (int i = 0; i < 90; ++i) {
        const double theta = i * 4.0 * kPi / 180.0;
        // Cosine on x puts point 0 on +X, a quarter turn away from where the orbit path begins.
        // Point 15 of the inner edge, at 60 degrees, is about (65, 112.6).
        const QVector2D direction(float(std::cos(theta)), float(std::sin(theta)));
        QVERIFY2((ring->getInner()[i] - 130.0f * direction).length() <= 1e-4f, qPrintable(QString::number(i)));
        QVERIFY2((ring->getOuter()[i] - 220.0f * direction).length() <= 1e-4f, qPrintable(QString::number(i)));
    }
}

void TestBodies::ringSettersRegenerateOwnEdge_data()
{
    QTest::addColumn<bool>("inner");
    QTest::newRow("inner radius") << true;
    QTest::newRow("outer radius") << false;
}

void TestBodies::ringSettersRegenerateOwnEdge()
{
    QFETCH(bool, inner);
    // A ring of the test's own, so Saturn's keeps its radii for the other tests. Its edges start
    // at 1 and 2.
    QvRingGL ring(view.data());
    QCOMPARE(ring.getInnerRadius(), 1.0f);
    QCOMPARE(ring.getOuterRadius(), 2.0f);
    QCOMPARE(ring.getInner().at(0), QVector2D(1.0f, 0.0f));
    QCOMPARE(ring.getOuter().at(0), QVector2D(2.0f, 0.0f));
    // Copies of both edges, so that after one setter the other edge can be shown to be untouched.
    const QVector<QVector2D> innerBefore = ring.getInner();
    const QVector<QVector2D> outerBefore = ring.getOuter();

    if (inner)
        ring.setInnerRadius(130.0f);
    else
        ring.setOuterRadius(220.0f);

    // Exactly one edge may change: the inner one when inner is true, otherwise the outer one.
    QCOMPARE(ring.getInner() != innerBefore, inner);
    QCOMPARE(ring.getOuter() != outerBefore, !inner);
    QCOMPARE(ring.getInner().size(), 90);
    QCOMPARE(ring.getOuter().size(), 90);
    // The edge that was set begins at its new radius on +X, and the other still at its default of
    // 1 or 2.
    QCOMPARE(ring.getInner().at(0), QVector2D(inner ? 130.0f : 1.0f, 0.0f));
    QCOMPARE(ring.getOuter().at(0), QVector2D(inner ? 2.0f : 220.0f, 0.0f));
}

void TestBodies::ringStrip()
{
    auto *saturn = qobject_cast<QvSaturnGL *>(bodyNamed(*view, "Saturn"));
    QVERIFY(saturn);

    // GL's feedback mode hands back every triangle the strip makes, after transformation, with
    // its texture coordinates. An orthographic 500 x 500 window puts scene (x, y) at
    // (x + 250, y + 250) in window coordinates.
    const int floatsPerVertex = 3 + 4 + 4; // GL_3D_COLOR_TEXTURE: position, RGBA, texture
    // Each triangle takes a token, a vertex count and 3 x 11 values, 35 floats in all. Room for
    // 200 triangles is 7000 floats, and the 180 expected need 6300.
    QVector<GLfloat> feedback(200 * (2 + 3 * floatsPerVertex));
    view->makeCurrent();
    glViewport(0, 0, 500, 500);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One scene unit becomes one pixel. The outer radius of 220 stays inside the 250 on each side,
    // and the flat ring at z = 0 inside the depth range, so clipping cuts no triangle and adds no
    // vertices.
    glOrtho(-250.0, 250.0, -250.0, 250.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The buffer has to be given before feedback mode is entered, or GL refuses the change of
    // mode.
    glFeedbackBuffer(feedback.size(), GL_3D_COLOR_TEXTURE, feedback.data());
    glRenderMode(GL_FEEDBACK);
    saturn->getRing()->draw();
    // Leaving feedback mode returns the number of floats written, or a negative number if the
    // buffer was too small, which the check for used > 0 catches.
    const GLint used = glRenderMode(GL_RENDER);
    const GLenum error = glGetError();
    glViewport(0, 0, view->width(), view->height());
    view->doneCurrent();
    QCOMPARE(error, GLenum(GL_NO_ERROR));
    QVERIFY(used > 0);

    int triangles = 0;
    QSet<QString> vertices;  // distinct position and texture coordinate
    QSet<QString> positions; // distinct position
    // The loop head has no increment: the body moves i past the token and the count, and then past
    // each vertex.
    for (int i = 0; i < used;) {
        QCOMPARE(GLenum(feedback[i]), GLenum(GL_POLYGON_TOKEN));
        const int count = int(feedback[i + 1]);
        QCOMPARE(count, 3);
        i += 2;
        for (int v = 0; v < count; ++v, i += floatsPerVertex) {
            // Subtracting 250 goes back to scene units. Rounding makes one point give the same
            // text in each triangle that shares it, and neighbouring points, at least 9 units
            // apart, still give different ones.
            const QString position = QStringLiteral("%1,%2").arg(qRound(feedback[i] - 250.0f)).arg(qRound(feedback[i + 1] - 250.0f));
            // After three position values and four colour values, index 7 is the first texture
            // coordinate, 0 on the inner edge and 1 on the outer, and index 8 is t, which runs
            // round the ring.
            const QString texture = QStringLiteral("%1,%2").arg(double(feedback[i + 7])).arg(double(feedback[i + 8]), 0, 'f', 4);
            // Neighbouring triangles of a strip share vertices; the sets keep each one once.
            positions.insert(position);
            vertices.insert(position + " " + texture);
        }
        ++triangles;
    }
    // A strip of n vertices makes n - 2 triangles: 182 vertices, 91 pairs.
    QCOMPARE(triangles, 180);
    // 180 ring points; the closing pair repeats point 0 of each edge with t = 1 instead of 0.
    QCOMPARE(positions.size(), 180);
    QCOMPARE(vertices.size(), 182);
    // The keys read "x,y s,t". These four are point 0 of both edges at the start and at the end of
    // the strip, so the texture goes once round the ring and meets itself there.
    QVERIFY(vertices.contains("130,0 0,0.0000"));
    QVERIFY(vertices.contains("130,0 0,1.0000"));
    QVERIFY(vertices.contains("220,0 1,0.0000"));
    QVERIFY(vertices.contains("220,0 1,1.0000"));
}

TELLORIN_GUI_TEST_MAIN(TestBodies)
#include "tst_bodies.moc"
