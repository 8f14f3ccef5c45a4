#include "views/QtSolar1.h"

#include "bodies/QvMoonGL.h"
#include "bodies/QvOrbitGL.h"
#include "bodies/QvPlanetGL.h"
#include "bodies/QvStarsGL.h"
#include "render/QvFrustum.h"
#include "settings/SettingsStore.h"
#include "views/QtSolar2.h"
#include "views/QtSolarLayout.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
const float kCameraPerAu = 1500.0f;     // camera distance per AU of the featured orbit [scene units]
const float kCameraMinimum = 1000.0f;   // never closer than this [scene units]
const double kCameraEasing = 0.1;       // share of the remaining gap closed per frame
const double kCameraMaxStep = 500.0;    // [scene units per frame]
const int kSwingFrames = 199;           // frames of the opening swing
const float kSwingStep = -0.1f;         // [degrees per frame] about the camera's right axis
} // namespace

QtSolar1::QtSolar1(const SettingsStore::Values &settings, QWindow *parent)
    : QtSolar(parent)
    , pTimerPlanet(nullptr)
    , pTimerPlanetResume(nullptr)
    , iPlanetRemaining(-1)
    , bInfo(settings.bInfo)
    , bPlanet(settings.bPlanet)
    , bPlanetOrbit(settings.bPlanetOrbit)
    , bPlanetRandom(settings.bPlanetRandom)
    , bTime(settings.bTime)
    , bTitle(settings.bTitle)
    , titlePanel(this)
    , infoPanel(this)
    , timePanel(this)
{
    pTimerPlanet = new QTimer(this);
    pTimerPlanet->setInterval(settings.iTimerPlanet);
    pPlanetView.reset(new QtSolar2(this));
    pPlanetView->selectPlanet(iPlanet);
    pTimerPlanet->start();
    connect(pTimerPlanet, &QTimer::timeout, this, &QtSolar1::slotTimerPlanet);
    pTimerPlanetResume = new QTimer(this);
    pTimerPlanetResume->setSingleShot(true);
    connect(pTimerPlanetResume, &QTimer::timeout, this, &QtSolar1::slotTimerPlanetResume);
    // The panels take their frames from the application's palette and their fonts from its font.
    connect(qGuiApp, &QGuiApplication::paletteChanged, this, &QtSolar1::forgetPanels);
    connect(qGuiApp, &QGuiApplication::fontChanged, this, &QtSolar1::forgetPanels);
}

QtSolar1::~QtSolar1() = default;

bool QtSolar1::getInfo() const { return bInfo; }
void QtSolar1::setInfo(const bool &info) { bInfo = info; }
bool QtSolar1::getPlanet() const { return bPlanet; }
bool QtSolar1::getPlanetOrbit() const { return bPlanetOrbit; }
void QtSolar1::setPlanetOrbit(const bool &planetOrbit) { bPlanetOrbit = planetOrbit; }
bool QtSolar1::getPlanetRandom() const { return bPlanetRandom; }
void QtSolar1::setPlanetRandom(const bool &planetRandom) { bPlanetRandom = planetRandom; }
bool QtSolar1::getTime() const { return bTime; }
void QtSolar1::setTime(const bool &time) { bTime = time; }
bool QtSolar1::getTitle() const { return bTitle; }
void QtSolar1::setTitle(const bool &title) { bTitle = title; }
int QtSolar1::getTimerPlanet() const { return pTimerPlanet->interval(); }
void QtSolar1::setTimerPlanet(const int &timerPlanet) { pTimerPlanet->setInterval(timerPlanet); }
QtSolar2 *QtSolar1::getPlanetView() const { return pPlanetView.get(); }

void QtSolar1::setPlanet(const bool &planet)
{
    bPlanet = planet;
    // Before this view's first frame, that frame shows the close-up view (see drawCloseUp).
    if (iFrame > 0)
        pPlanetView->setVisible(bPlanet);
}

void QtSolar1::slotTimerPlanet()
{
    // In sequence the old index serves as the value: with kSun at 0 and nine bodies, 3 gives 1 + 3
    // % 8 = 4, and 8 wraps to 1. A random value may pick the same body again. The list must hold
    // at least two bodies, or the remainder would be taken by zero.
    const int value = bPlanetRandom ? std::rand() : iPlanet;
    // Any position after the Sun's.
    iPlanet = kSun + 1 + value % (vPlanets.size() - 1);
    pPlanetView->selectPlanet(iPlanet);
}

void QtSolar1::slotTimerPlanetResume()
{
    slotTimerPlanet();
    pTimerPlanet->start();
}

// With a 60 s interval, hiding after 45 s stores 15000 ms; showing again runs a 15 s single shot,
// and slotTimerPlanetResume() then changes the body and restarts the full interval. Calls are
// expected to alternate, because a stopped timer reports -1 as its remaining time.
void QtSolar1::seenChanged(const bool &seen)
{
    if (seen) {
        // Zero counts as time left: a change already due happens as soon as the event loop runs.
        if (iPlanetRemaining >= 0)
            pTimerPlanetResume->start(iPlanetRemaining);
        iPlanetRemaining = -1;
        return;
    }
    // The view may be hidden again while the single shot is still running, and then the rest of
    // that shot is what must be kept.
    QTimer *running = pTimerPlanetResume->isActive() ? pTimerPlanetResume : pTimerPlanet;
    iPlanetRemaining = running->remainingTime();
    running->stop();
}

void QtSolar1::resizeEvent(QResizeEvent *event)
{
    QtSolar::resizeEvent(event);
    const QtSolarLayout layout(getDeviceSize());
    placeCloseUp(drift.offset(getDeviceSize()));
    pPlanetView->setHeading(layout.headingHeight(), layout.headingPointSize());
}

void QtSolar1::forgetPanels()
{
    titlePanel.forget();
    infoPanel.forget();
    timePanel.forget();
}

void QtSolar1::paintGL()
{
    QtSolar::paintGL();
    easeCamera();
    if (iFrame <= kSwingFrames)
        swingCamera();

    const QPoint offset = drift.offset(getDeviceSize());
    placeCloseUp(offset);
    beginFrame();

    drawBodies();
    if (bPlanetOrbit)
        drawOrbits();
    drawPanels(offset);
    stepBodies();
    drawCloseUp();
}

void QtSolar1::easeCamera()
{
    // A body 5.2 AU out gives 7800 units; one at 0.4 AU would give 600 and is held at 1000. From
    // 1000 towards 7800 a tenth of the gap is 680, so the camera moves the capped 500; with 1000
    // left it moves 100. The step is never more than a tenth of the gap, so it cannot overshoot,
    // and the test below is false only when the gap is zero.
    const float target = std::max(float(vPlanets.at(iPlanet)->getDistance()) * kCameraPerAu, kCameraMinimum);
    const float current = camera.getDistance();
    const double gap = std::fabs(double(current) - double(target));
    const double step = std::min(kCameraEasing * gap, kCameraMaxStep);
    if (gap > step)
        camera.addDistance(float(target > current ? step : -step));
}

void QtSolar1::swingCamera()
{
    camera.turnAboutRight(kSwingStep);
}

void QtSolar1::drawBodies()
{
    pStars->setCovered(pPlanetView->isVisible() ? pPlanetView->getBox() : QRect());
    pStars->draw();
    const QvFrustum view;
    for (const QSharedPointer<QvPlanetGL> &planet : qAsConst(vPlanets)) {
        if (!view.excludes(planet->getPosition(), planet->getReach()))
            planet->draw();
    }
    if (!view.excludes(pMoon->getPosition(), pMoon->getReach()))
        pMoon->draw();
}

void QtSolar1::drawOrbits()
{
    // At most one orbit gets true, and none does while the Sun is featured.
    for (int i = 0; i < vPlanets.size(); ++i)
        vPlanets.at(i)->getOrbit()->draw(i != kSun && i == iPlanet);
    pMoon->getOrbit()->draw(false);
}

void QtSolar1::stepBodies()
{
    pStars->step();
    for (const QSharedPointer<QvPlanetGL> &planet : qAsConst(vPlanets))
        planet->step();
    // After the Earth: the Moon reads the Earth's new position.
    pMoon->step();
}

// Over the rest of the frame, as the last thing drawn. The close-up waits for this view's first
// frame: drawn in it, it would add the making of its spheres to the wait for the whole scene.
void QtSolar1::drawCloseUp()
{
    if (iFrame == 1)
        pPlanetView->setVisible(bPlanet);
    else if (pPlanetView->isVisible())
        pPlanetView->paint();
}

// The sky is left out behind it (drawBodies), wherever the drift has it.
void QtSolar1::placeCloseUp(const QPoint &offset)
{
    pPlanetView->setBox(QtSolarLayout(getDeviceSize()).closeUp().translated(offset));
}

void QtSolar1::drawPanels(const QPoint &offset)
{
    beginOverlay();
    if (bTitle)
        drawTitle(offset);
    if (bInfo)
        drawInfo(offset);
    if (bTime)
        drawTime(offset);
    endOverlay();
}

void QtSolar1::drawTitle(const QPoint &offset)
{
    titlePanel.drawPanel(QtSolarLayout(getDeviceSize()).title().translated(offset), QString(),
                         [this](QImage &panel) { drawBanner(panel, tr("SOLAR SYSTEM")); }, dOpacity);
}

// Besides the body, what the panel shows is set by the layout's heading and its step between
// groups of lines, which follow the view's shape and which the panel's size alone does not tell.
void QtSolar1::drawInfo(const QPoint &offset)
{
    const QtSolarLayout layout(getDeviceSize());
    const QString content = QStringLiteral("%1 %2 %3 %4")
                                .arg(iPlanet)
                                .arg(layout.headingHeight())
                                .arg(layout.headingPointSize())
                                .arg(layout.infoGroupStep());
    infoPanel.drawPanel(layout.info().translated(offset), content, [this](QImage &panel) {
        drawInfoBackground(panel);
        QPainter painter(&panel);
        drawInfoText(&painter, *vPlanets.at(iPlanet));
    }, dOpacity);
}

void QtSolar1::drawInfoText(QPainter *painter, const QvPlanetGL &body) const
{
    const QtSolarLayout layout(getDeviceSize());
    const int headingHeight = layout.headingHeight();
    drawHeading(painter, QRect(0, 0, layout.info().width(), headingHeight), layout.headingPointSize(),
                body.objectName());

    QFont font = panelFont();
    font.setPointSize(layout.infoTextPointSize());
    painter->setFont(font);

    const int margin = layout.infoTextMargin();
    const int lineStep = layout.infoLineStep();
    const int groupStep = layout.infoGroupStep();
    // Radius and mass; the orbit's shape; its period and speed: a wider step opens each group.
    const struct
    {
        const char *text;
        double value;
        bool opensGroup;
    } lines[] = {
        {QT_TR_NOOP("Radius: %1 km"), body.getRadius(), false},
        {QT_TR_NOOP("Mass: %1 Earths"), body.getMass(), false},
        {QT_TR_NOOP("Aphelion: %1 AU"), body.getAphelion(), true},
        {QT_TR_NOOP("Perihelion: %1 AU"), body.getPerihelion(), false},
        {QT_TR_NOOP("From Sun: %1 AU"), body.getDistance(), false},
        {QT_TR_NOOP("Semi-major axis: %1 AU"), body.getSemiMajorAxis(), false},
        {QT_TR_NOOP("Eccentricity: %1"), body.getEccentricity(), false},
        {QT_TR_NOOP("Obliquity: %1°"), body.getObliquity(), false},
        {QT_TR_NOOP("Orbital period: %1 days"), body.getOrbitalPeriod(), true},
        {QT_TR_NOOP("Orbital speed: %1 km/s"), body.getOrbitalSpeed(), false},
    };
    // The step is added before each line is drawn. With a heading of 40, a line step of 20 and a
    // group step of 30, the baselines run 60, 80, then 110 to 210, then 240 and 260.
    int baseline = headingHeight;
    for (const auto &line : lines) {
        baseline += line.opensGroup ? groupStep : lineStep;
        painter->drawText(QPointF(margin, baseline), tr(line.text).arg(line.value));
    }
}

void QtSolar1::drawTime(const QPoint &offset)
{
    const QString text = timeText();
    timePanel.drawPanel(QtSolarLayout(getDeviceSize()).time().translated(offset), text,
                        [this, &text](QImage &panel) { drawBanner(panel, text); }, dOpacity);
}

QString QtSolar1::timeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dddd, d MMMM yyyy, H:mm:ss"));
}

SettingsStore::Values QtSolar1::getSettings() const
{
    // Starts from the store's defaults, so a setting added to Values must be copied here and in
    // loadSettings(), or its default is what gets saved.
    SettingsStore::Values values;
    values.bInfo = bInfo;
    values.bPlanet = bPlanet;
    values.bPlanetOrbit = bPlanetOrbit;
    values.bPlanetRandom = bPlanetRandom;
    values.bTime = bTime;
    values.bTitle = bTitle;
    // The full interval, even while the timer is stopped; the time left in iPlanetRemaining is not
    // saved.
    values.iTimerPlanet = pTimerPlanet->interval();
    return values;
}
