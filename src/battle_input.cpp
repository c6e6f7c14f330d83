/*
 * Serves a live battle's input straight from the window and paces its frames through the frame
 * clock.
 */
#include "battle_input.h"

#include "ux/window.h"

LiveInput::LiveInput(Window& window, Clock& clock, int frames_per_second)
    : window_(window), clock_(clock), frame_clock_(clock, frames_per_second) {}

void LiveInput::start(double wall_time) { frame_clock_.start(wall_time); }

bool LiveInput::poll_quit() { return window_.poll_quit(); }

const KeyState& LiveInput::keys() const { return window_.keys(); }

const Mouse& LiveInput::mouse() const { return window_.mouse(); }

FrameTime LiveInput::tick() {
    // Must run before last() is read, or the wall time would be the previous frame's.
    int dt_ms = frame_clock_.tick();
    return {dt_ms, frame_clock_.last()};
}

void LiveInput::sleep(double seconds) { clock_.sleep(seconds); }
