#ifndef UNSEENBOUNDS_H
#define UNSEENBOUNDS_H

// What the tests of a saver that nobody can see allow it, read from outside with
// SaverProcess::cpuShareOver(): drawing takes a good part of a core (about half at 1920x1080
// on this machine's software OpenGL); asking whether the window shows again, well under a
// hundredth. The bounds leave room for a loaded machine on both sides.
namespace UnseenBounds {
const int kSettleMs = 2500; // a view notices within one 400 ms poll; the rest is slack
const int kMeasureMs = 4000;
const double kLeastDrawingShare = 0.1;
const double kMostUnseenShare = 0.03;
} // namespace UnseenBounds

#endif
