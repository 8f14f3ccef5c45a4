#include "harness/DialogPreview.h"

#include <QImage>
#include <QPair>
#include <QVector>

namespace {

// Darker than the light face of the dialog's controls and background.
bool isDark(QRgb pixel)
{
    return qGray(pixel) < 200;
}

// As dark as the glyphs of a text, black or a link's blue, small Windows fonts under Wine
// included.
bool isGlyph(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// Along a row across a line of text, the face gives way to a glyph many times: 15 to 55 times
// across the about dialog's lines, here and under Wine. A frame's edge does once or twice, and
// a button's short caption with its icon under ten times.
const int kGlyphsInALine = 15;

int glyphsAlong(const QImage &screen, int y, int left, int right)
{
    int glyphs = 0;
    for (int x = left + 1; x <= right; ++x)
        glyphs += isGlyph(screen.pixel(x, y)) && !isGlyph(screen.pixel(x - 1, y));
    return glyphs;
}

// The longest run of true values, as a first index and a length.
QPair<int, int> longestRun(const QVector<bool> &values)
{
    QPair<int, int> longest(0, 0);
    int start = 0;
    // Goes one step past the end, so that a run reaching the last value is closed as well. For
    // false, true, true, start is 1 when i reaches 3, which gives {1, 2}. Of equally long runs the
    // first is kept.
    for (int i = 0; i <= values.size(); ++i) {
        if (i < values.size() && values.at(i))
            continue;
        if (i - start > longest.second)
            longest = {start, i - start};
        start = i + 1;
    }
    return longest;
}

} // namespace

DialogPreview DialogPreview::waitFor(const XDisplay &display, qint64 pid, int timeoutMs)
{
    DialogPreview found;
    found.dialog = display.waitForSettledWindow(pid, timeoutMs);
    if (found.dialog.id)
        found.preview = find(display.grabRoot(), found.dialog.geometry);
    return found;
}

QRect DialogPreview::find(const QImage &screen, const QRect &dialog)
{
    QVector<bool> darkRows;
    for (int y = dialog.top(); y <= dialog.bottom(); ++y)
        darkRows << (darkPixels(screen, QRect(dialog.left(), y, dialog.width(), 1)) > dialog.width() / 2);
    const QPair<int, int> rows = longestRun(darkRows);
    QVector<bool> darkColumns;
    // Only the rows found above are counted; over the dialog's full height, the light controls
    // could outvote the preview.
    for (int x = dialog.left(); x <= dialog.right(); ++x)
        darkColumns << (darkPixels(screen, QRect(x, dialog.top() + rows.first, 1, rows.second)) > rows.second / 2);
    const QPair<int, int> columns = longestRun(darkColumns);
    return QRect(dialog.left() + columns.first, dialog.top() + rows.first, columns.second,
                 rows.second);
}

int DialogPreview::darkPixels(const QImage &screen, const QRect &area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += isDark(screen.pixel(x, y));
    }
    return dark;
}

bool DialogPreview::showsText(const QImage &screen, const QRect &area, int lines)
{
    if (area.isEmpty() || !screen.rect().contains(area))
        return false;
    if (darkPixels(screen, area) * 2 > area.width() * area.height())
        return false;
    int found = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool text = glyphsAlong(screen, y, area.left(), area.right()) >= kGlyphsInALine;
        found += text && !inLine;
        inLine = text;
    }
    return found >= lines;
}
