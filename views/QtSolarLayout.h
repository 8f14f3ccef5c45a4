#ifndef QTSOLARLAYOUT_H
#define QTSOLARLAYOUT_H

#include <QRect>
#include <QSize>

// Where the overlay of a solar-system view goes: its three panels, the close-up view and the
// sizes of their texts, all as proportions of the view, each written once, in the .cpp, and
// all from the view's size alone. On every shape from a 9:16 portrait screen to a 32:9 one the
// panels and the close-up keep clear of each other and inside the view. Sizes are in pixels
// and fonts in points; every rule rounds down, as integer division does, and a font is never
// smaller than one point.
class QtSolarLayout
{
public:
    explicit QtSolarLayout(const QSize &view);

    QRect title() const;   // the "SOLAR SYSTEM" banner, top centre
    QRect info() const;    // the featured body's data, top left
    QRect time() const;    // the date and time banner, bottom centre
    QRect closeUp() const; // the close-up view, top right

    // The body's name across the top of the information panel and of the close-up view.
    int headingHeight() const;
    int headingPointSize() const;

    // The information panel's ten data lines: their font, the left margin and the steps from
    // one baseline to the next, a wider one opening each group of lines.
    int infoTextPointSize() const;
    int infoTextMargin() const;
    int infoLineStep() const;
    int infoGroupStep() const;

private:
    int boxHeight() const;
    int spanWidth() const;
    int marginX() const;
    int marginY() const;

    int w; // the view's width [px]
    int h; // the view's height [px]
};

#endif
