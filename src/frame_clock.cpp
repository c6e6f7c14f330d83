/*
 * Sleeps out the rest of the frame, then measures the real step.
 */
#include "frame_clock.h"

#include <cmath>

int FrameClock::tick() {
    double waited = clock_.now() - last_;
    if (waited < frame_) clock_.sleep(frame_ - waited);
    double now = clock_.now();
    // The addend keeps a 40 ms step from flooring to 39.
    int ms = static_cast<int>(std::floor((now - last_) * 1000 + 1e-9));
    last_ = now;
    return ms;
}
