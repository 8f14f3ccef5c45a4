#include "harness/AnimatedScene.h"

#include "harness/XDisplay.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {
// A scene shows its textures everywhere; a blank or frozen screen shows a handful of colours.
const int kSceneColours = 50;

int countColours(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// The quarters of a rectangle: the scene must reach every one of them.
QList<QRect> quartersOf(const QRect &area)
{
    const QSize quarter = area.size() / 2;
    return {QRect(area.topLeft(), quarter),
            QRect(area.topLeft() + QPoint(quarter.width(), 0), quarter),
            QRect(area.topLeft() + QPoint(0, quarter.height()), quarter),
            QRect(area.topLeft() + QPoint(quarter.width(), quarter.height()), quarter)};
}
} // namespace

bool AnimatedScene::waitFor(const XDisplay &display, const QRect &area, int timeoutMs)
{
    const QList<QRect> quarters = quartersOf(area);
    QImage first;
    const auto colouredEverywhere = [&] {
        first = display.grabRoot();
        return std::all_of(quarters.cbegin(), quarters.cend(),
                           [&first](const QRect &quarter) { return countColours(first, quarter) >= kSceneColours; });
    };
    return QTest::qWaitFor(colouredEverywhere, timeoutMs)
           && QTest::qWaitFor([&] { return XDisplay::changedPixels(first, display.grabRoot(), area) > 0; },
                              timeoutMs);
}
