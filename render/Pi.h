#ifndef PI_H
#define PI_H

// Every body's degrees become radians with this, and its circles are laid out with it: 12 digits,
// as the data were tuned with, not full-precision pi.
constexpr double kPi = 3.14159265359;

#endif
