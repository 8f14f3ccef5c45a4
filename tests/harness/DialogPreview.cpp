/*
 * Finds the preview by brightness alone: first the longest run of mostly dark rows in the dialog,
 * then, within those rows, the longest run of mostly dark columns. waitFor() supplies the settled
 * window and a grab of the screen taken after it. With no dark rows the result is an empty
 * rectangle.
 */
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
