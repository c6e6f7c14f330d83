#pragma once

#include "frame_clock.h"
#include "services.h"
#include "ux/input.h"

class Game;
class Window;

// A frame's length as the frame cap measured it, and the wall time when the cap ended.
struct FrameTime {
    int dt_ms = 0;
    double wall_time = 0;
};

// Everything a battle frame reads from outside: the close request, the keys, the mouse and the
// frame's time. A live game reads the window and the clock; a recorder passes them on and writes them
// down; a replay answers from its file. The rules never know which.
class BattleInput {
public:
    virtual ~BattleInput() = default;
    // Before the first frame: the frame cap measures the first frame from this wall time.
    virtual void start(double wall_time) = 0;
    // True when a close request came in.
    virtual bool poll_quit() = 0;
    virtual const KeyState& keys() const = 0;
    virtual const Mouse& mouse() const = 0;
    // The frame cap: waits out the rest of the frame and tells its length.
    virtual FrameTime tick() = 0;
    // The pause after a mouse path point.
    virtual void sleep(double seconds) = 0;
    // After each frame, with the battle as the frame left it.
    virtual void end_frame(const Game& game) { (void)game; }
};

// The window and the clock as they are, at 25 frames a second.
class LiveInput : public BattleInput {
public:
    LiveInput(Window& window, Clock& clock, int frames_per_second);

    void start(double wall_time) override;
    bool poll_quit() override;
    const KeyState& keys() const override;
    const Mouse& mouse() const override;
    FrameTime tick() override;
    void sleep(double seconds) override;

private:
    Window& window_;
    Clock& clock_;
    FrameClock frame_clock_;
};

// A clock that answers the wall time at which the last frame's cap ended, so that the key lockout
// reads one time a frame, as a replay can give it back.
class FrameWallClock : public Clock {
public:
    double now() const override { return time_; }
    void sleep(double) override {}
    void set(double wall_time) { time_ = wall_time; }

private:
    double time_ = 0;
};
