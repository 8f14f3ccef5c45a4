#ifndef PI_H
#define PI_H

// Every body's degrees become radians with this, and its circles are laid out with it: 12 digits,
// as the data were tuned with, not full-precision pi.
constexpr double kPi = 3.14159265359;

// Full precision, for what measures the spheres as GLU lays them out (with full-precision pi)
// rather than placing the bodies: QvSkyBands' texels per pixel and stack boundaries. A boundary
// worked out with kPi could fall a hair from GLU's and put a band on the wrong side of it.
constexpr double kFullPi = 3.14159265358979323846;

#endif
