#include "views/QtSolarLayout.h"

#include <algorithm>

QtSolarLayout::QtSolarLayout(const QSize &view)
    : w(view.width())
    , h(view.height())
{
}

int QtSolarLayout::marginX() const { return w / 40; } // [px] from the left and right edges
int QtSolarLayout::marginY() const { return h / 40; } // [px] from the top and bottom edges

// 3/10 of the width by 1/15 of the height, centred across, a margin from the top.
QRect QtSolarLayout::title() const
{
    const QSize size((3 * w) / 10, h / 15);
    return QRect(QPoint((w - size.width()) / 2, marginY()), size);
}

// 41/100 of the height high and 8/10 as wide as high, a margin from the top left.
QRect QtSolarLayout::info() const
{
    const int height = (41 * h) / 100;
    return QRect(marginX(), marginY(), (8 * height) / 10, height);
}

// 45/100 of the width by 1/18 of the height, centred across, a margin from the bottom.
QRect QtSolarLayout::time() const
{
    const QSize size((45 * w) / 100, h / 18);
    return QRect(QPoint((w - size.width()) / 2, h - size.height() - marginY()), size);
}

// 35/100 of the height high and 12/10 as wide as high, a margin from the top right.
QRect QtSolarLayout::closeUp() const
{
    const int height = (h * 35) / 100;
    const int width = (height * 12) / 10;
    return QRect(w - marginX() - width, marginY(), width, height);
}

int QtSolarLayout::headingHeight() const { return (8 * h) / 100; } // [px]
int QtSolarLayout::headingPointSize() const { return std::max(1, h / 32); } // [pt]

// The data lines follow the panel's height, but for the step between groups.
int QtSolarLayout::infoTextPointSize() const // [pt]
{
    return std::max(1, (8 * info().height()) / 220);
}
int QtSolarLayout::infoTextMargin() const { return (8 * info().height()) / 200; } // [px]
int QtSolarLayout::infoLineStep() const { return (7 * info().height()) / 100; } // [px]
int QtSolarLayout::infoGroupStep() const { return (41 * h) / 1000; } // [px]
