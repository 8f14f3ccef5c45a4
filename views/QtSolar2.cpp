#include "views/QtSolar2.h"

#include "bodies/QvPlanetGL.h"
#include "bodies/QvStarsGL.h"

#include <QGuiApplication>
#include <QPainter>

namespace {
const float kTargetLift = 0.4f;  // target above the body's centre [display radii]: room for the name
const float kCircleStep = 0.1f;  // camera turn about its up axis [degrees per frame]
} // namespace

QtSolar2::QtSolar2(QWindow *parent)
    : QtSolar(parent)
    , iHeadingHeight(0)
    , iHeadingPointSize(1)
    , frame(this)
    , iFramePlanet(-1)
{
    // Keys, clicks and moves over the close-up belong to the view beneath it, which may end
    // the saver on them.
    setFlag(Qt::WindowTransparentForInput);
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

void QtSolar2::forgetFrame()
{
    frame.setImage(QImage());
}

void QtSolar2::paintGL()
{
    QtSolar::paintGL();
    const QSharedPointer<QvPlanetGL> planet = vPlanets.at(iPlanet);
    camera.setTarget(planet->getPosition() + QVector3D(0.0f, 0.0f, kTargetLift * planet->getSize()));

    beginFrame();

    pStars->draw();
    planet->draw();

    drawFrameAndHeading();

    camera.turnAboutUp(kCircleStep);

    for (const QSharedPointer<QvPlanetGL> &body : qAsConst(vPlanets))
        body->step();
}

void QtSolar2::drawFrameAndHeading()
{
    const QSize size = getDeviceSize();
    if (frame.getImage().size() != size || iFramePlanet != iPlanet) {
        QImage image = newPanelImage(size);
        if (!image.isNull()) {
            QPainter painter(&image);
            // Column 0 stays unframed, the frame's left line one pixel in: the close-up has
            // always been drawn so, and the reference pictures hold it.
            drawFrame(&painter, QRect(QPoint(1, 0), QPoint(size.width() - 1, size.height() - 1)));
            drawHeading(&painter, QRect(0, 0, size.width(), iHeadingHeight), iHeadingPointSize,
                        vPlanets.at(iPlanet)->objectName());
        }
        frame.setImage(image);
        iFramePlanet = iPlanet;
    }
    beginOverlay();
    frame.draw(QPoint(0, 0), dOpacity);
    endOverlay();
}
