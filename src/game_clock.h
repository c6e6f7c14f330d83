#pragma once

#include "services.h"

class StateArchive;

// The battle's time: the wall clock less the time the battle stood paused. The loop sets it once a
// frame, after the frame cap, and every rule in that frame reads that one value, so a recorded game
// needs only each frame's time to be played again. Until the loop first sets it, it follows the wall
// clock (less the paused time), so rules can be stepped without a loop.
class GameClock : public Clock {
public:
    explicit GameClock(Clock& wall) : wall_(wall) {}

    double now() const override { return set_ ? time_ : wall_.now() - paused_total_; }
    // The wall clock's sleep: the battle's time is set by the loop, never slept through.
    void sleep(double seconds) override { wall_.sleep(seconds); }

    // The battle starts at this wall time.
    void start(double wall_time);
    // A frame ended at this wall time. In a running frame the battle's time moves with the wall
    // clock; in a paused one it stands, and the frame's length is added to the paused time.
    void set_frame(double wall_time, bool paused);
    // Seconds the battle stood paused so far.
    double paused_total() const { return paused_total_; }
    // The wall time of the last frame, or of the start.
    double last_wall() const { return last_wall_; }
    // Whether the battle has started or the loop has set it: until then it follows the wall clock.
    bool is_set() const { return set_; }
    // Whether it has been set, the battle's time, the last wall time and the paused time.
    void walk(StateArchive& archive);

private:
    Clock& wall_;
    bool set_ = false;
    double time_ = 0;
    double last_wall_ = 0;
    double paused_total_ = 0;
};
