#include "views/QtSolar2.h"

#include "bodies/QvPlanetGL.h"
#include "bodies/QvStarsGL.h"
#include "render/QtSolar.h"

#include <QGuiApplication>
#include <QPainter>

namespace {
const float kTargetLift = 0.4f;  // target above the body's centre [display radii]: room for the name
const float kCircleStep = 0.1f;  // camera turn about its up axis [degrees per frame]
} // namespace

QtSolar2::QtSolar2(QtSolar *view)
    : QvScene(view)
    , pView(view)
    , bVisible(false)
    , bInitialized(false)
    , iHeadingHeight(0)
    , iHeadingPointSize(1)
    , frame(view)
{
    // The frame takes its colours from the application's palette and the heading its font.
    connect(qGuiApp, &QGuiApplication::paletteChanged, this, &QtSolar2::forgetFrame);
    connect(qGuiApp, &QGuiApplication::fontChanged, this, &QtSolar2::forgetFrame);
}

void QtSolar2::selectPlanet(const int &index)
{
    iPlanet = index;
    vPlanets.at(index)->aimCamera(camera);
}

void QtSolar2::setHeading(const int &height, const int &pointSize)
{
    iHeadingHeight = height;
    iHeadingPointSize = pointSize;
    forgetFrame();
}

QRect QtSolar2::getBox() const { return box; }
void QtSolar2::setBox(const QRect &box) { this->box = box; }
QSize QtSolar2::getDeviceSize() const { return box.size(); }
bool QtSolar2::isVisible() const { return bVisible; }
void QtSolar2::setVisible(const bool &visible) { bVisible = visible; }

void QtSolar2::forgetFrame()
{
    frame.forget();
}

void QtSolar2::paint()
{
    // Made in its first frame, its view's second: the view's first frame waits for none of it.
    if (!bInitialized) {
        initializeScene();
        bInitialized = true;
    }
    glPushAttrib(GL_VIEWPORT_BIT | GL_SCISSOR_BIT);
    beginBox();
    ++iFrame;
    const QSharedPointer<QvPlanetGL> planet = vPlanets.at(iPlanet);
    camera.setTarget(planet->getPosition() + QVector3D(0.0f, 0.0f, kTargetLift * planet->getSize()));

    beginFrame();

    pStars->draw();
    planet->draw();

    drawFrameAndHeading();

    camera.turnAboutUp(kCircleStep);

    for (const QSharedPointer<QvPlanetGL> &body : qAsConst(vPlanets))
        body->step();
    glPopAttrib();
}

// The box in OpenGL's window coordinates, which count rows from the bottom, and nothing drawn
// outside it; its depth starts from nothing, as a window's does every frame.
void QtSolar2::beginBox()
{
    const int bottom = pView->getDeviceSize().height() - box.y() - box.height();
    glViewport(box.x(), bottom, box.width(), box.height());
    glScissor(box.x(), bottom, box.width(), box.height());
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void QtSolar2::drawFrameAndHeading()
{
    const QSize size = getDeviceSize();
    beginOverlay();
    const QString content = QStringLiteral("%1 %2 %3").arg(iPlanet).arg(iHeadingHeight).arg(iHeadingPointSize);
    frame.drawPanel(QRect(QPoint(0, 0), size), content, [this, &size](QImage &image) {
        QPainter painter(&image);
        // Column 0 stays unframed, the frame's left line one pixel in: the close-up has always
        // been drawn so, and the reference pictures hold it.
        drawFrame(&painter, QRect(QPoint(1, 0), QPoint(size.width() - 1, size.height() - 1)));
        drawHeading(&painter, QRect(0, 0, size.width(), iHeadingHeight), iHeadingPointSize,
                    vPlanets.at(iPlanet)->objectName());
    }, dOpacity);
    endOverlay();
}
