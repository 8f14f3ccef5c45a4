#ifndef SCENECHECK_H
#define SCENECHECK_H

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class SaverProcess;
class XDisplay;

// The saver's scene as a viewer sees it on one screen, read from a screenshot: a dark sky with
// stars, the Sun's bright, warm disc in the middle, the translucent blue-green panels of the
// title (top centre), the featured body's data (top left) and the time (bottom centre), with
// their light grey letters, and the close-up view (top right) in its light grey frame, headed by
// the featured body's name, each where the program's layout places it on a screen of that size.
// The Sun is large only while the camera stays near it, so the program is given a settings file
// that keeps the Earth featured first.
//
//     QVERIFY(SceneCheck::featureTheEarth(saver.settingsPath()));
//     ...
//     const SceneCheck scene = SceneCheck::awaited(display, screen, timeoutMs);
//     QVERIFY2(scene.looksRight(), qPrintable(scene.describe()));
class SceneCheck
{
public:
    // What the display settings show: a panel or the close-up, or in its place the sky.
    struct Shown
    {
        bool title = true;
        bool info = true;
        bool time = true;
        bool closeUp = true;
    };

    static SceneCheck of(const QImage &shot, const QRect &screen);
    // Grabs screen until shows says yes (the scene looks right, unless told otherwise), within
    // timeoutMs: the grab that did, or the last.
    // A verdict must come from the grab that was waited for, never from a second look: a planet
    // crossing the Sun spoils one grab in a few.
    static SceneCheck awaited(const XDisplay &display, const QRect &screen, int timeoutMs,
                              bool (SceneCheck::*shows)() const = &SceneCheck::looksRight);
    // The same with the screenshots grab takes (another window system's).
    static SceneCheck awaited(const std::function<QImage()> &grab, const QRect &screen, int timeoutMs,
                              bool (SceneCheck::*shows)() const = &SceneCheck::looksRight);
    // Whether a pixel shows a panel's blue-to-green fill, seen through at 60 % opacity over the
    // black, white-starred sky.
    static bool tinted(QRgb pixel);
    // The share of length pixels from from, step by step, in the light grey of the close-up's
    // raised frame (its top and, one pixel in, its left edge), where the scene has none [%].
    static int frameShare(const QImage &shot, const QPoint &from, const QPoint &step, int length);
    // Writes a settings file that features the Earth for an hour, as the program never writes
    // one (1 and 0 for the flags), so that a file it leaves shows that it wrote one.
    static bool featureTheEarth(const QString &settingsPath);

    // Starts saver, its environment set, as /s with the Earth featured, and waits until its
    // scene shows every panel and the close-up on display within screen: the scene as last seen. Why it never
    // showed, if it did not, goes to failure.
    static SceneCheck ofSaver(SaverProcess &saver, const XDisplay &display, const QRect &screen,
                              int windowTimeoutMs, int sceneTimeoutMs, QByteArray &failure);

    bool looksRight() const;
    // looksRight, and the information panel in its place too.
    bool showsEveryPanel() const;
    // showsEveryPanel, and the close-up in its frame, its heading naming the body that the
    // information panel names.
    bool showsCloseUp() const;
    // The letters of the title and of the information panel where other has them, give or take
    // a pixel or two, as the sky behind an edge moves.
    bool lettersAsIn(const SceneCheck &other) const;
    // looksRight but for the panels and the close-up, each shown as shown says: there in its
    // place, or no trace of its fill or frame where it is off.
    bool shows(const Shown &shown) const;
    QString describe() const;

    int darkShare = 0;  // % of the screen
    int stars = 0;      // small bright points away from the middle
    int sunShare = 0;   // % of the middle's pixels that are bright and warm
    int titleShare = 0; // % of the title panel tinted
    int timeShare = 0;  // % of the time banner tinted
    int infoShare = 0;  // % of the information panel tinted
    int closeUpFrameShare = 0; // % of the close-up's top edge in its frame's light grey
    // % of the letters of the information panel's heading and the close-up's together that both
    // have in the same place of their bands: the same name in the same font has nearly all.
    int closeUpNameShare = 0;
    // Where the letters of the title and of the information panel lie, in the panel's own pixels
    // (a 3-pixel frame left out); empty without letters.
    QRect titleText;
    QRect infoText;
    int infoLines = 0; // bands of rows with letters in the information panel, one a line

private:
    bool showsSky() const; // the dark sky with its stars and the Sun in the middle
};

#endif
