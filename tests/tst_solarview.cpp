#include "bodies/QvPlanetGL.h"
#include "harness/GuiTestMain.h"
#include "harness/WindowFrames.h"
#include "harness/XDisplay.h"
#include "views/QtSolar1.h"
#include "views/QtSolar2.h"

#include <QPaintEngine>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QtMath>
#include <QtTest>

namespace {
const int kCoverTimeoutMs = 10000; // the view noticing a cover, or its going, beside other tests

// A paint device that keeps the text a painter draws on it and where its baseline starts.
class TextRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QPointF origin;
    };

    explicit TextRecorder(const QSize &size) : size(size) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    QList<Text> texts() const { return engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size.width();
        case PdmHeight: return size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 72;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &textItem) override
        {
            texts.append({textItem.text(), painter()->transform().map(p)});
        }
        Type type() const override { return User; }
        QList<Text> texts;
    };

    QSize size;
    mutable Engine engine;
};

// On screen with its timers stopped, so that the test alone paints it (a window off screen has
// no buffer to show its frames in). The expose paints a first frame.
void showStill(QtSolar1 &view)
{
    WindowFrames::stopTimers(view);
    view.resize(160, 90);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

void advanceFeatured(QtSolar1 *view)
{
    QVERIFY(QMetaObject::invokeMethod(view, "slotTimerPlanet"));
}

double elevationDegrees(const QVector3D &back)
{
    return qRadiansToDegrees(std::asin(double(back.z())));
}

} // namespace

class TestSolarView : public QObject
{
    Q_OBJECT

private slots:
    void easesFromAFreshCamera();
    void settlesOnEachBodyInTurn();
    void randomChoiceNeverFeaturesTheSun();
    void opensWithASwingOf199Frames();
    void infoPanelPrintsTheFeaturedBody_data();
    void infoPanelPrintsTheFeaturedBody();
    void timeBannerShowsTheClock();
    void bannerKeepsLongTextInside_data();
    void bannerKeepsLongTextInside();
    void panelsFollowTheApplicationPalette();
    void closeUpWaitsForTheFirstFrame();
    void closeUpFreezesWhileHiddenAndResumes();
    void closeUpShowsSaturnsRing();
    void standsStillWhileCoveredAndCarriesOn();
};

void TestSolarView::easesFromAFreshCamera()
{
    QtSolar1 view{SettingsStore::Values()};
    QCOMPARE(view.getCamera().getDistance(), 1000.0f);
    showStill(view);
    // One tenth of the gap to the Earth's 1500 per frame: 1050, 1095, 1135.5, 1171.95...
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            WindowFrames::paint(view, 1);
        const float distance = 1500.0f - 500.0f * std::pow(0.9f, float(view.getFrame()));
        QVERIFY2(qAbs(view.getCamera().getDistance() - distance) < 0.01f,
                 qPrintable(QString("frame %1: expected %2, got %3").arg(view.getFrame()).arg(distance).arg(view.getCamera().getDistance())));
    }
}

void TestSolarView::settlesOnEachBodyInTurn()
{
    QtSolar1 view{SettingsStore::Values()};
    showStill(view);
    view.setPlanetRandom(false);
    // 1500 scene units per AU of the featured orbit, never below 1000 (Mercury's 585 is).
    const struct
    {
        const char *name;
        float target;
    } turn[] = {{"Mars", 2280}, {"Jupiter", 7800}, {"Saturn", 14370}, {"Uranus", 28800},
                {"Neptune", 45075}, {"Pluto", 59220}, {"Mercury", 1000}, {"Venus", 1080},
                {"Earth", 1500}};
    QCOMPARE(view.getPlanetIndex(), 3);
    for (const auto &body : turn) {
        const float before = view.getCamera().getDistance();
        advanceFeatured(&view);
        const int index = view.getPlanetIndex();
        QCOMPARE(view.getPlanets().at(index)->objectName(), QString(body.name));
        QCOMPARE(view.getPlanetView()->getPlanetIndex(), index);

        WindowFrames::paint(view, 1);
        const float firstStep = qAbs(view.getCamera().getDistance() - before);
        QVERIFY2(firstStep <= 500.0f + 0.01f, qPrintable(QString("%1: first step %2").arg(body.name).arg(firstStep)));
        for (int frame = 0; frame < 400 && qAbs(view.getCamera().getDistance() - body.target) > 0.05f; ++frame)
            WindowFrames::paint(view, 1);
        QVERIFY2(qAbs(view.getCamera().getDistance() - body.target) <= 0.05f,
                 qPrintable(QString("%1: expected %2, settled at %3").arg(body.name).arg(body.target).arg(view.getCamera().getDistance())));
    }
}

void TestSolarView::randomChoiceNeverFeaturesTheSun()
{
    QtSolar1 view{SettingsStore::Values()};
    view.setPlanetRandom(true);
    QSet<int> seen;
    for (int tick = 0; tick < 300; ++tick) {
        advanceFeatured(&view);
        const int index = view.getPlanetIndex();
        QVERIFY2(index >= 1 && index <= 9, qPrintable(QString("tick %1 featured %2").arg(tick).arg(index)));
        QCOMPARE(view.getPlanetView()->getPlanetIndex(), index);
        seen.insert(index);
    }
    QCOMPARE(seen.size(), 9);
}

void TestSolarView::opensWithASwingOf199Frames()
{
    QtSolar1 view{SettingsStore::Values()};
    showStill(view);
    WindowFrames::paint(view, 100 - view.getFrame());
    QVERIFY(qAbs(elevationDegrees(view.getCamera().getBack()) - 10.0) < 0.01);
    WindowFrames::paint(view, 99);
    QCOMPARE(view.getFrame(), 199);
    QVERIFY2(qAbs(elevationDegrees(view.getCamera().getBack()) - 19.9) < 0.01,
             qPrintable(QString::number(elevationDegrees(view.getCamera().getBack()))));
    WindowFrames::paint(view, 20);
    QVERIFY(qAbs(elevationDegrees(view.getCamera().getBack()) - 19.9) < 0.01);
    // Still looking at the Sun, with an orthonormal frame.
    QCOMPARE(view.getCamera().getTarget(), QVector3D(0, 0, 0));
    QVERIFY(qAbs(QVector3D::dotProduct(view.getCamera().getBack(), view.getCamera().getUp())) < 1e-5f);
}

void TestSolarView::infoPanelPrintsTheFeaturedBody_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("Earth") << 3 << QStringList{"Earth", "Radius: 6378.1 km", "Mass: 1 Earths",
        "Aphelion: 1.017 AU", "Perihelion: 0.98327 AU", "From Sun: 1 AU", "Semi-major axis: 1 AU",
        "Eccentricity: 0.0167086", "Obliquity: 23°", "Orbital period: 365.256 days",
        "Orbital speed: 29.78 km/s"};
    QTest::newRow("Sun, in exponent form") << 0 << QStringList{"Sun", "Radius: 1.391e+06 km",
        "Mass: 333 Earths", "Aphelion: 0 AU", "Perihelion: 0 AU", "From Sun: 0 AU",
        "Semi-major axis: 0 AU", "Eccentricity: 0", "Obliquity: 0°", "Orbital period: 0 days",
        "Orbital speed: 0 km/s"};
}

void TestSolarView::infoPanelPrintsTheFeaturedBody()
{
    QFETCH(int, index);
    QFETCH(QStringList, texts);

    QtSolar1 view{SettingsStore::Values()};
    view.resize(1920, 1080);
    // The information panel of a 1080-pixel view: 353 x 442.
    const QSize panel(353, 442);
    TextRecorder recorder(panel);
    {
        QPainter painter(&recorder);
        view.drawInfoText(&painter, *view.getPlanets().at(index));
    }
    const QList<TextRecorder::Text> drawn = recorder.texts();
    QStringList drawnTexts;
    for (const TextRecorder::Text &text : drawn)
        drawnTexts << text.text;
    QCOMPARE(drawnTexts, texts);

    // Baselines: line step 30, a 44-pixel step before each group, from x = 17.
    const int baselines[] = {116, 146, 190, 220, 250, 280, 310, 340, 384, 414};
    for (int line = 0; line < 10; ++line) {
        QCOMPARE(drawn.at(line + 1).origin.y(), qreal(baselines[line]));
        QCOMPARE(drawn.at(line + 1).origin.x(), qreal(17));
    }
    // The heading is centred in the band of the top 86 pixels.
    QVERIFY(drawn.at(0).origin.y() > 0 && drawn.at(0).origin.y() < 86);
}

void TestSolarView::timeBannerShowsTheClock()
{
    // The tests run in the C locale: English day and month names.
    const QRegularExpression format(
        "^(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), ([1-9]|[12][0-9]|3[01]) "
        "(January|February|March|April|May|June|July|August|September|October|November|December) "
        "[0-9]{4}, ([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$");
    const QString first = QtSolar1::timeText();
    QVERIFY2(format.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(first.contains(QString::number(QDate::currentDate().year())), qPrintable(first));
    QTest::qWait(1100);
    const QString second = QtSolar1::timeText();
    QVERIFY2(format.match(second).hasMatch(), qPrintable(second));
    QVERIFY2(second != first, "the seconds move on");
}

// The time banners of a 1080-pixel and a 480-pixel view with the longest day and month names,
// and with a text whose shrunk size is drawn a pixel larger than asked (the font's sizes are
// whole pixels): the text keeps a quarter of the banner's height clear at both ends.
void TestSolarView::bannerKeepsLongTextInside_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("864x60") << QSize(864, 60) << QStringLiteral("Wednesday, 30 September 2026, 23:59:59");
    QTest::newRow("288x26, longest names") << QSize(288, 26) << QStringLiteral("Wednesday, 30 September 2026, 23:59:59");
    QTest::newRow("288x26, rounded up") << QSize(288, 26) << QStringLiteral("Thursday, 17 December 2026, 14:52:44");
}

void TestSolarView::bannerKeepsLongTextInside()
{
    QFETCH(QSize, size);
    QFETCH(QString, text);
    QtSolar1 view{SettingsStore::Values()};
    QImage banner = QtSolar::newPanelImage(size);
    view.drawBanner(banner, text);
    auto whiteInColumns = [&banner](int from, int to) {
        int white = 0;
        for (int x = from; x <= to; ++x)
            for (int y = 3; y < banner.height() - 3; ++y)
                white += qGray(banner.pixel(x, y)) > 200 ? 1 : 0;
        return white;
    };
    // From inside the two-pixel frame to two pixels short of where the text may begin, a quarter
    // of the height in from each end.
    const int clear = size.height() / 4 - 2;
    QCOMPARE(whiteInColumns(3, clear), 0);
    QCOMPARE(whiteInColumns(banner.width() - 1 - clear, banner.width() - 4), 0);
    QVERIFY2(whiteInColumns(clear + 1, banner.width() - 2 - clear) > 10 * size.height(), "the text is drawn");
}

// The panels' frames take the application's palette, drawn anew when it changes.
void TestSolarView::panelsFollowTheApplicationPalette()
{
    const QPalette original = QGuiApplication::palette();
    QtSolar1 view{SettingsStore::Values()};
    view.setTitle(true);
    showStill(view);
    // The title banner of a 160x90 view: 48x6 at (56, 2), its top edge in the palette's light.
    const QPoint topEdge(80, 2);
    auto edgeColour = [&view, &topEdge] {
        WindowFrames::paint(view);
        return view.grabFramebuffer().pixelColor(topEdge);
    };
    const QColor before = edgeColour();
    const QBrush red(Qt::red);
    QGuiApplication::setPalette(QPalette(red, red, red, red, red, red, red, red, red));
    const QColor after = edgeColour();
    QGuiApplication::setPalette(original);
    QVERIFY2(qAbs(before.red() - before.green()) < 40, qPrintable(before.name()));
    QVERIFY2(after.red() - after.green() > 100, qPrintable(after.name()));
}

// The whole scene shows first: the close-up view would otherwise add the making of its own
// spheres to the first frame. From the view's second frame on, each frame of the view draws one
// of the close-up.
void TestSolarView::closeUpWaitsForTheFirstFrame()
{
    QtSolar1 view{SettingsStore::Values()};
    view.setPlanet(true);
    QtSolar2 *closeUp = view.getPlanetView();
    QVERIFY(!closeUp->isVisible());
    showStill(view);
    QVERIFY(closeUp->isVisible());
    QCOMPARE(closeUp->getFrame(), view.getFrame() - 1);
    WindowFrames::paint(view, 2);
    QVERIFY(closeUp->getFrame() >= 2);
    QCOMPARE(closeUp->getFrame(), view.getFrame() - 1);
}

void TestSolarView::closeUpFreezesWhileHiddenAndResumes()
{
    QtSolar1 view{SettingsStore::Values()};
    view.setPlanet(true);
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QtSolar2 *closeUp = view.getPlanetView();
    QCOMPARE(closeUp->getBox(), QRect(423, 12, 201, 168));
    QTRY_VERIFY_WITH_TIMEOUT(closeUp->getFrame() > 3, 20000);

    view.setPlanet(false);
    QVERIFY(!closeUp->isVisible());
    QTest::qWait(200);
    const int frozenFrame = closeUp->getFrame();
    const QVector3D frozenBack = closeUp->getCamera().getBack();
    const int mainFrame = view.getFrame();
    QTest::qWait(800);
    QCOMPARE(closeUp->getFrame(), frozenFrame);
    QCOMPARE(closeUp->getCamera().getBack(), frozenBack);
    QVERIFY2(view.getFrame() > mainFrame, "the main view keeps painting");

    view.setPlanet(true);
    QTRY_VERIFY_WITH_TIMEOUT(closeUp->getFrame() > frozenFrame, 10000);
    // It carries on from where it stopped: 0.1 degree of circling per frame since then.
    const int frames = closeUp->getFrame() - frozenFrame;
    const float turned = qRadiansToDegrees(std::acos(qBound(-1.0f, QVector3D::dotProduct(closeUp->getCamera().getBack(), frozenBack), 1.0f)));
    QVERIFY2(qAbs(turned - 0.1f * frames) < 0.05f, qPrintable(QString("%1 frames turned %2 degrees").arg(frames).arg(turned)));
}

void TestSolarView::closeUpShowsSaturnsRing()
{
    QtSolar1 view{SettingsStore::Values()};
    view.setPlanet(true);
    view.setGeometry(0, 0, 1920, 1080);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QtSolar2 *closeUp = view.getPlanetView();
    QCOMPARE(closeUp->getBox(), QRect(1419, 27, 453, 378));
    XDisplay screen(QString::fromLocal8Bit(qgetenv("DISPLAY")));

    // Lit pixels in a band around the body's centre, from 135 to 215 scene units to its right:
    // outside any disc, over Saturn's ring (130 to 220). Sideways the ring is lit at a grazing
    // angle (its normals are radial), so the band takes in its nearer, brighter part too.
    auto litBesideBody = [&](int index) {
        closeUp->selectPlanet(index);
        const int frame = closeUp->getFrame();
        if (!QTest::qWaitFor([&] { return closeUp->getFrame() > frame + 2; }, 20000))
            return -1.0;
        const QImage shot = screen.grabRoot().copy(closeUp->getBox());
        const float distance = closeUp->getCamera().getDistance();
        const float lift = 0.4f * closeUp->getPlanets().at(index)->getSize();
        const double scale = shot.width() / 2.0 / distance; // pixels per scene unit at the body
        const int centreX = shot.width() / 2;
        const int centreY = shot.height() / 2 + qRound(lift * scale);
        int lit = 0;
        int all = 0;
        for (int y = centreY - 20; y <= centreY + 30; ++y) {
            for (int x = centreX + qRound(135 * scale); x <= centreX + qRound(215 * scale); ++x) {
                lit += qGray(shot.pixel(x, y)) > 30 ? 1 : 0;
                ++all;
            }
        }
        return double(lit) / all;
    };
    const double saturn = litBesideBody(6);
    const double earth = litBesideBody(3);
    QVERIFY2(saturn > 0.25, qPrintable(QString("ring: %1 lit").arg(saturn)));
    QVERIFY2(earth >= 0.0 && earth < 0.05, qPrintable(QString("beside the Earth: %1 lit").arg(earth)));
}

// Covered by another client's window for longer than the featured body's interval: no frame,
// no step of a body or of either camera, the same featured body; uncovered, it carries on
// from there, frame by frame, without catching up.
void TestSolarView::standsStillWhileCoveredAndCarriesOn()
{
    XDisplay display(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    QVERIFY(display.isOpen());
    const int interval = 2000;
    QtSolar1 view{SettingsStore::Values()};
    view.setPlanet(true);
    view.setPlanetRandom(false);
    view.setTimerPlanet(interval);
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QtSolar2 *closeUp = view.getPlanetView();
    QTRY_VERIFY_WITH_TIMEOUT(view.getFrame() > 3 && closeUp->getFrame() > 3, 20000);
    // Covered just after a change, with most of the interval to run: where the view noticed its
    // cover only after half the interval, it is uncovered and covered again after the next change.
    quintptr cover = 0;
    QDeadlineTimer deadline(kCoverTimeoutMs);
    for (;;) {
        const int before = view.getPlanetIndex();
        QTRY_VERIFY_WITH_TIMEOUT(view.getPlanetIndex() != before, 2 * interval);
        QElapsedTimer sinceChange;
        sinceChange.start();
        cover = display.createHostWindow(display.rootSize().width(), display.rootSize().height());
        QTRY_VERIFY_WITH_TIMEOUT(!view.isSeen(), kCoverTimeoutMs);
        if (sinceChange.elapsed() < interval / 2)
            break;
        display.destroyWindow(cover);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSeen(), kCoverTimeoutMs);
        QVERIFY2(!deadline.hasExpired(), "the view never noticed its cover within half the interval");
    }
    // A frame asked for before the view noticed may still be painted.
    QTest::qWait(200);
    const int frame = view.getFrame();
    const int closeUpFrame = closeUp->getFrame();
    const int featured = view.getPlanetIndex();
    const QVector3D closeUpBack = closeUp->getCamera().getBack();
    const float distance = view.getCamera().getDistance();
    QVector<QVector3D> places;
    for (const QSharedPointer<QvPlanetGL> &body : view.getPlanets())
        places << body->getPosition();
    QTest::qWait(3000);
    QCOMPARE(view.getFrame(), frame);
    QCOMPARE(closeUp->getFrame(), closeUpFrame);
    QCOMPARE(view.getPlanetIndex(), featured);
    QCOMPARE(closeUp->getCamera().getBack(), closeUpBack);
    QCOMPARE(view.getCamera().getDistance(), distance);
    for (int i = 0; i < places.size(); ++i)
        QCOMPARE(view.getPlanets().at(i)->getPosition(), places.at(i));

    display.destroyWindow(cover);
    QTRY_VERIFY_WITH_TIMEOUT(view.isSeen() && view.getFrame() > frame, kCoverTimeoutMs);
    // The rest of the interval, half of it at least, runs from here: at its first frames again the
    // view features the same body, and the close-up's camera has turned a step a frame.
    QCOMPARE(view.getPlanetIndex(), featured);
    const int frames = closeUp->getFrame() - closeUpFrame;
    const float turned = qRadiansToDegrees(std::acos(qBound(-1.0f, QVector3D::dotProduct(closeUp->getCamera().getBack(), closeUpBack), 1.0f)));
    QVERIFY2(qAbs(turned - 0.1f * frames) < 0.05f, qPrintable(QString("%1 frames turned %2 degrees").arg(frames).arg(turned)));
    QTest::qWait(500);
    // 25 frames a second, an expose's frame or two besides; not the 75 that stood still.
    QVERIFY2(view.getFrame() - frame <= 17, qPrintable(QString::number(view.getFrame() - frame)));
    QTRY_VERIFY_WITH_TIMEOUT(view.getPlanetIndex() == featured % 9 + 1, 3000);
}

TELLORIN_GUI_TEST_MAIN(TestSolarView)
#include "tst_solarview.moc"
