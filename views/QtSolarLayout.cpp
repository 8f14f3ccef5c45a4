#include "views/QtSolarLayout.h"

#include <algorithm>

// The rules, for a view W pixels wide and H high:
// - margins: W/40 from the left and right edges, H/40 from the top and bottom;
// - title banner: 3/10 W by H/15, centred across, a margin from the top;
// - information panel: 41/100 H high and 8/10 as wide as high, a margin from the top left;
// - time banner: 45/100 W by H/18, centred across, a margin from the bottom;
// - close-up view: 35/100 H high and 12/10 as wide as high, a margin from the top right;
// - heading: a band 8/100 H high, in bold of H/32 points;
// - data lines (P the panel's height): P*8/220 points, a left margin of P*8/200, one line
//   below the next by P*7/100, a group below the one before by H*41/1000.
// A font is never smaller than one point.

QtSolarLayout::QtSolarLayout(const QSize &view)
    : w(view.width())
    , h(view.height())
{
}

int QtSolarLayout::marginX() const { return w / 40; }
int QtSolarLayout::marginY() const { return h / 40; }

QRect QtSolarLayout::title() const
{
    const QSize size((3 * w) / 10, h / 15);
    return QRect(QPoint((w - size.width()) / 2, marginY()), size);
}

QRect QtSolarLayout::info() const
{
    const int height = (41 * h) / 100;
    return QRect(marginX(), marginY(), (8 * height) / 10, height);
}

QRect QtSolarLayout::time() const
{
    const QSize size((45 * w) / 100, h / 18);
    return QRect(QPoint((w - size.width()) / 2, h - size.height() - marginY()), size);
}

QRect QtSolarLayout::closeUp() const
{
    const int height = (h * 35) / 100;
    const int width = (height * 12) / 10;
    return QRect(w - marginX() - width, marginY(), width, height);
}

int QtSolarLayout::headingHeight() const { return (8 * h) / 100; }
int QtSolarLayout::headingPointSize() const { return std::max(1, h / 32); }

int QtSolarLayout::infoTextPointSize() const { return std::max(1, (8 * info().height()) / 220); }
int QtSolarLayout::infoTextMargin() const { return (8 * info().height()) / 200; }
int QtSolarLayout::infoLineStep() const { return (7 * info().height()) / 100; }
int QtSolarLayout::infoGroupStep() const { return (41 * h) / 1000; }
