#include "views/QtSolarLayout.h"

#include <algorithm>

QtSolarLayout::QtSolarLayout(const QSize &view)
    : w(view.width())
    , h(view.height())
{
}

// The overlay was drawn for a 4:3 screen, where it fills the top of the picture edge to edge,
// the title between the two top panels. A screen that is wider has room to spare beside the
// panels, but one that is narrower does not: there the panels take the sizes they have on the
// largest 4:3 box that fits across, as they would on a 4:3 screen of its width, so that they
// keep clear of each other and of the edges.
int QtSolarLayout::boxHeight() const { return std::min(h, (3 * w) / 4); }

// The banners span a share of the width and the side margins a fortieth of it, which on an
// ultra-wide screen (21:9, 32:9) would stretch the banners into bars far wider than their text
// and push the top panels out to the corners: beyond 2:1 they keep the widths of a 2:1 screen.
int QtSolarLayout::spanWidth() const { return std::min(w, 2 * h); }

int QtSolarLayout::marginX() const { return spanWidth() / 40; } // [px] from the left and right edges
int QtSolarLayout::marginY() const { return boxHeight() / 40; } // [px] from the top and bottom edges

// 3/10 of the span by 1/15 of the box's height, centred across, a margin from the top.
QRect QtSolarLayout::title() const
{
    const QSize size((3 * spanWidth()) / 10, boxHeight() / 15);
    return QRect(QPoint((w - size.width()) / 2, marginY()), size);
}

// 41/100 of the box's height high and 8/10 as wide as high, a margin from the top left.
QRect QtSolarLayout::info() const
{
    const int height = (41 * boxHeight()) / 100;
    return QRect(marginX(), marginY(), (8 * height) / 10, height);
}

// 45/100 of the span by 1/18 of the box's height, centred across, a margin from the bottom.
QRect QtSolarLayout::time() const
{
    const QSize size((45 * spanWidth()) / 100, boxHeight() / 18);
    return QRect(QPoint((w - size.width()) / 2, h - size.height() - marginY()), size);
}

// 35/100 of the box's height high and 12/10 as wide as high, a margin from the top right.
QRect QtSolarLayout::closeUp() const
{
    const int height = (boxHeight() * 35) / 100;
    const int width = (height * 12) / 10;
    return QRect(w - marginX() - width, marginY(), width, height);
}

int QtSolarLayout::headingHeight() const { return (8 * boxHeight()) / 100; } // [px]
int QtSolarLayout::headingPointSize() const { return std::max(1, boxHeight() / 32); } // [pt]

// The data lines follow the panel's height, but for the step between groups.
int QtSolarLayout::infoTextPointSize() const // [pt]
{
    return std::max(1, (8 * info().height()) / 220);
}
int QtSolarLayout::infoTextMargin() const { return (8 * info().height()) / 200; } // [px]
int QtSolarLayout::infoLineStep() const { return (7 * info().height()) / 100; } // [px]
int QtSolarLayout::infoGroupStep() const { return (41 * boxHeight()) / 1000; } // [px]
