#include "harness/SceneCheck.h"

#include "harness/SaverProcess.h"
#include "harness/XDisplay.h"
#include "views/QtSolarLayout.h"

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <algorithm>

namespace {
const QByteArray kEarthFeatured = "[General]\nInfo=1\nPlanet=1\nPlanetOrbit=1\nPlanetRandom=0\nTime=1\n"
                                  "Title=1\nTimerCHange=3600000\n";

// Over the panel's inner part: its fill shows everywhere but under the letters.
int tintedShare(const QImage &shot, const QRect &panel)
{
    const QRect inner = panel.adjusted(panel.width() / 10, panel.height() / 10,
                                       -panel.width() / 10, -panel.height() / 10);
    int count = 0;
    int all = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 2) {
        for (int x = inner.left(); x <= inner.right(); x += 2) {
            count += SceneCheck::tinted(shot.pixel(x, y)) ? 1 : 0;
            ++all;
        }
    }
    return all ? 100 * count / all : 0;
}

// White letters at 60 % over the dark fill come out light and grey; the fill, and a star behind
// it, are blue or green.
bool letter(QRgb pixel)
{
    const int least = qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel)));
    const int most = qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel)));
    // White at 60 % over a fill of (10, 40, 50) gives about (157, 169, 173): least is 157 and the
    // spread 16, so it is a letter. The bare fill fails on least.
    return least >= 120 && most - least <= 40;
}

// In the panel's own pixels, a 3-pixel frame left out.
QRect letterBounds(const QImage &shot, const QRect &panel)
{
    const int frame = 3;
    QRect bounds;
    for (int y = panel.top() + frame; y <= panel.bottom() - frame; ++y) {
        for (int x = panel.left() + frame; x <= panel.right() - frame; ++x) {
            if (letter(shot.pixel(x, y)))
                bounds |= QRect(x - panel.left(), y - panel.top(), 1, 1);
        }
    }
    return bounds;
}

// The bands of rows with letters in the panel, a 3-pixel frame left out: one a line of text. A
// small font's descenders come apart from their letters by a row; lines lie further apart.
int letterLines(const QImage &shot, const QRect &panel)
{
    const int frame = 3;
    const int lineGap = 2; // [rows] without letters between two lines, at the least
    int lines = 0;
    int blankRows = lineGap;
    for (int y = panel.top() + frame; y <= panel.bottom() - frame; ++y) {
        bool letters = false;
        for (int x = panel.left() + frame; x <= panel.right() - frame && !letters; ++x)
            letters = letter(shot.pixel(x, y));
        lines += letters && blankRows >= lineGap ? 1 : 0;
        blankRows = letters ? 0 : blankRows + 1;
    }
    return lines;
}

// The share of the letter pixels of two headings, each centred across its band, that both have,
// out of those that either has; looked for a pixel or two either way, as the centring rounds.
int sameLetters(const QImage &shot, const QRect &band, const QRect &other)
{
    const QRect letters = letterBounds(shot, band);
    if (letters.isEmpty())
        return 0;
    const QRect around = letters.adjusted(-2, -2, 2, 2);
    const QPoint shift((other.width() - band.width()) / 2, 0);
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint offset = other.topLeft() + shift + QPoint(dx, dy);
            int both = 0;
            int either = 0;
            for (int y = around.top(); y <= around.bottom(); ++y) {
                for (int x = around.left(); x <= around.right(); ++x) {
                    const bool here = letter(shot.pixel(band.topLeft() + QPoint(x, y)));
                    const bool there = letter(shot.pixel(offset + QPoint(x, y)));
                    both += here && there ? 1 : 0;
                    either += here || there ? 1 : 0;
                }
            }
            best = qMax(best, 100 * both / either);
        }
    }
    return best;
}
} // namespace

bool SceneCheck::tinted(QRgb pixel)
{
    return qMax(qBlue(pixel), qGreen(pixel)) - qRed(pixel) >= 25;
}

int SceneCheck::frameShare(const QImage &shot, const QPoint &from, const QPoint &step, int length)
{
    int grey = 0;
    for (int i = 0; i < length; ++i) {
        const QRgb pixel = shot.pixel(from + i * step);
        const bool neutral = qAbs(qRed(pixel) - qGreen(pixel)) < 12 && qAbs(qGreen(pixel) - qBlue(pixel)) < 12;
        grey += neutral && qGray(pixel) >= 90 ? 1 : 0;
    }
    return (100 * grey) / length;
}

SceneCheck SceneCheck::of(const QImage &shot, const QRect &screen)
{
    SceneCheck check;
    // A screenshot that failed, or of another screen, shows nothing.
    if (!shot.rect().contains(screen))
        return check;
    const QPoint centre = screen.center();
    // The Sun's disc is about a quarter of the height of the 4:3 picture the view frames across
    // (the screen's height, or three quarters of a narrower screen's width); a planet may pass
    // in front.
    const int sunRadius = std::min(screen.height(), 3 * screen.width() / 4) / 20;
    int dark = 0;
    int warm = 0;
    int middle = 0;
    for (int y = screen.top(); y <= screen.bottom(); y += 2) {
        for (int x = screen.left(); x <= screen.right(); x += 2) {
            const QRgb pixel = shot.pixel(x, y);
            dark += qGray(pixel) < 60 ? 1 : 0;
            const bool bright = qGray(pixel) > 150;
            const QPoint offset = QPoint(x, y) - centre;
            if (qAbs(offset.x()) <= sunRadius && qAbs(offset.y()) <= sunRadius) {
                ++middle;
                warm += bright && qRed(pixel) > qBlue(pixel) + 40 ? 1 : 0;
            } else if (bright && qGray(shot.pixel(x + 1, y)) < 60 && qGray(shot.pixel(x, y + 1)) < 60) {
                ++check.stars;
            }
        }
    }
    check.darkShare = 100 * dark / ((screen.width() / 2) * (screen.height() / 2));
    check.sunShare = middle ? 100 * warm / middle : 0;
    // The panels where the saver's view of the screen's size places them.
    const QtSolarLayout layout(screen.size());
    const QRect title = layout.title().translated(screen.topLeft());
    const QRect time = layout.time().translated(screen.topLeft());
    const QRect info = layout.info().translated(screen.topLeft());
    check.titleShare = tintedShare(shot, title);
    check.timeShare = tintedShare(shot, time);
    check.infoShare = tintedShare(shot, info);
    check.titleText = letterBounds(shot, title);
    check.infoText = letterBounds(shot, info);
    check.infoLines = letterLines(shot, info);
    const QRect closeUp = layout.closeUp().translated(screen.topLeft());
    check.closeUpFrameShare = frameShare(shot, QPoint(closeUp.left() + 2, closeUp.top()), QPoint(1, 0),
                                         closeUp.width() - 4);
    // Both headings take the same band at the top of their panel.
    const int band = layout.headingHeight();
    check.closeUpNameShare = sameLetters(shot, QRect(info.topLeft(), QSize(info.width(), band)),
                                         QRect(closeUp.topLeft(), QSize(closeUp.width(), band)));
    return check;
}

bool SceneCheck::featureTheEarth(const QString &settingsPath)
{
    // Opening for writing empties an existing file but does not make a missing folder, which ends
    // in false. The file has to be in place before the saver starts.
    QFile file(settingsPath);
    return file.open(QIODevice::WriteOnly) && file.write(kEarthFeatured) == kEarthFeatured.size();
}

bool SceneCheck::looksRight() const
{
    return showsSky() && titleShare >= 40 && timeShare >= 40;
}

bool SceneCheck::showsSky() const
{
    return darkShare >= 60 && stars >= 20 && sunShare >= 50;
}

SceneCheck SceneCheck::ofSaver(SaverProcess &saver, const XDisplay &display, const QRect &screen,
                               int windowTimeoutMs, int sceneTimeoutMs, QByteArray &failure)
{
    if (!featureTheEarth(saver.settingsPath()) || !saver.start({QStringLiteral("/s")})
        || !display.waitForWindows(saver.pid(), 1, windowTimeoutMs)) {
        failure = "the saver showed no window";
        return SceneCheck();
    }
    const SceneCheck check = awaited([&display] { return display.grabRoot(); }, screen, sceneTimeoutMs,
                                     &SceneCheck::showsCloseUp);
    failure = check.showsCloseUp() ? QByteArray() : QByteArray("the scene never looked right");
    return check;
}

SceneCheck SceneCheck::awaited(const XDisplay &display, const QRect &screen, int timeoutMs,
                               bool (SceneCheck::*shows)() const)
{
    return awaited([&display] { return display.grabRoot(); }, screen, timeoutMs, shows);
}

SceneCheck SceneCheck::awaited(const std::function<QImage()> &grab, const QRect &screen, int timeoutMs,
                               bool (SceneCheck::*shows)() const)
{
    SceneCheck check;
    // Whether it came in time is check's own to tell.
    static_cast<void>(QTest::qWaitFor([&] {
        // Each round overwrites check, so after a timeout it holds the last grab. qWaitFor() asks
        // at least once, even with a timeout of 0, and handles events between rounds.
        check = of(grab(), screen);
        return (check.*shows)();
    }, timeoutMs));
    return check;
}

bool SceneCheck::showsEveryPanel() const
{
    return looksRight() && infoShare >= 40;
}

bool SceneCheck::showsCloseUp() const
{
    return showsEveryPanel() && closeUpFrameShare >= 90 && closeUpNameShare >= 75;
}

bool SceneCheck::shows(const Shown &shown) const
{
    // Where a panel is off, an orbit's green line may cross its place.
    const auto asShown = [](bool on, int share, int least) { return on ? share >= least : share <= 5; };
    return showsSky() && asShown(shown.title, titleShare, 40)
        && asShown(shown.time, timeShare, 40) && asShown(shown.info, infoShare, 40)
        && asShown(shown.closeUp, closeUpFrameShare, 90);
}

bool SceneCheck::lettersAsIn(const SceneCheck &other) const
{
    const int slack = 2; // [pixels]
    const auto near = [slack](const QRect &a, const QRect &b) {
        // All four edges are compared, so a box that moved and one that grew both fail. Two empty
        // boxes agree, which means two scenes without letters count as alike.
        return qAbs(a.left() - b.left()) <= slack && qAbs(a.right() - b.right()) <= slack
            && qAbs(a.top() - b.top()) <= slack && qAbs(a.bottom() - b.bottom()) <= slack;
    };
    return near(titleText, other.titleText) && near(infoText, other.infoText);
}

QString SceneCheck::describe() const
{
    const auto box = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("dark %1%, %2 stars, Sun %3%, title %4%, time %5%, information %6%; "
                          "letters of the title at %7, of the information at %8 in %9 lines; close-up "
                          "frame %10%, its heading's letters %11% as the information's")
        .arg(darkShare).arg(stars).arg(sunShare).arg(titleShare).arg(timeShare).arg(infoShare)
        .arg(box(titleText), box(infoText)).arg(infoLines).arg(closeUpFrameShare).arg(closeUpNameShare);
}
