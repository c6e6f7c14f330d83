#pragma once

#include <random>

#include "replay/replay_file.h"

// Frames as a battle records them, for the replay tests and the replay size benchmark: a steady
// clock near 12345.678 s stepping 0.040 s with up to 2 ms of jitter either way, time steps of 40 or
// 41 ms, a key in one frame of 50 and the state hash every 25th frame.
class BattleStream {
public:
    // How the mouse shows in the frames.
    enum class MouseUse {
        none,        // the rules never read it
        pixels,      // read every frame, moving a few whole pixels at a time
        fractional,  // read every frame, moving by fractions of a pixel (a scaled display)
    };

    explicit BattleStream(MouseUse mouse = MouseUse::none, unsigned seed = 1);

    static replay::Header header();
    replay::Frame next();

private:
    MouseUse mouse_;
    std::mt19937 random_;
    long long frame_ = 0;
    double wall_time_ = 12345.678;
    double x_ = 960, y_ = 540;
};
