#pragma once

#include "services.h"

// The frame cap: waits until a whole frame has passed since the previous wait ended and answers
// the time since then in whole milliseconds.
class FrameClock {
public:
    FrameClock(Clock& clock, int frames_per_second) : clock_(clock), frame_(1.0 / frames_per_second) {}

    // Starts measuring: the first tick answers about one frame, however long ago the clock was made.
    void start() { start(clock_.now()); }
    void start(double now) { last_ = now; }
    int tick();
    // The clock's time when the last wait ended (or when measuring started).
    double last() const { return last_; }

private:
    Clock& clock_;
    double frame_;
    double last_ = 0;
};
