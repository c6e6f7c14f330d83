#pragma once

#include "services.h"

// The frame cap: waits until a whole frame has passed since the previous wait ended and answers
// the time since then in whole milliseconds.
class FrameClock {
public:
    FrameClock(Clock& clock, int frames_per_second) : clock_(clock), frame_(1.0 / frames_per_second) {}

    // Starts measuring: the first tick answers about one frame, however long ago the clock was made.
    void start() { last_ = clock_.now(); }
    int tick();

private:
    Clock& clock_;
    double frame_;
    double last_ = 0;
};
