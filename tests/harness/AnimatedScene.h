#ifndef ANIMATEDSCENE_H
#define ANIMATEDSCENE_H

#include <QRect>

class XDisplay;

// The saver's scene as a test sees it from outside, on the screen: textures everywhere and
// pixels that move, which neither a blank nor a frozen window shows.
//
//     QVERIFY(AnimatedScene::waitFor(display, hostRect, 60000));
class AnimatedScene
{
public:
    // Waits for an animated scene over all of area: colours in every quarter, then pixels that
    // move. Each wait is on a state that stays once reached, so a program slow to start cannot
    // make a check pass once and fail on a second look.
    static bool waitFor(const XDisplay &display, const QRect &area, int timeoutMs);
};

#endif
