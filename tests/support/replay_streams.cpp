/*
 * Produces made-up replay data: a fixed header and an endless run of frames drawn from a seeded
 * engine. Each frame moves on the clock, pointer and frame count kept in the stream. All fields
 * draw from the same engine, so adding or moving a draw changes the frames that follow.
 */
#include "support/replay_streams.h"

#include <algorithm>
#include <cmath>

#include "replay/recording.h"

BattleStream::BattleStream(MouseUse mouse, unsigned seed) : mouse_(mouse), random_(seed) {}

replay::Header BattleStream::header() {
    replay::Header header;
    header.program_version = "0.1.41";
    header.rules_version = BATTLE_RULES_VERSION;
    header.edition = "ordinary";
    header.display_width = 1920;
    header.display_height = 1080;
    header.seed = 0x5eed5eed12345678ull;
    header.start_time = 12345.678;
    header.keyboard_last_event = 12345.1;
    header.files = {{"game.json", "{\"budget\": 1000, \"zoom\": 5.0}\n"},
                    {"scene.json", "{\"bases\": 30, \"mode\": \"ultra\"}\n"},
                    {"map.json", "{\"width\": 20000, \"height\": 20000}\n"},
                    {"drones/Hornet.json", "{\"chassis\": \"tracked\", \"speed\": 12.5}\n"}};
    return header;
}

replay::Frame BattleStream::next() {
    // Plain arithmetic on the engine's outputs, which the standard fixes, so that the streams (and
    // the fuzz seeds made from them) are the same with every standard library.
    auto jitter = [this] { return -0.002 + 0.004 * (static_cast<double>(random_()) / 4294967296.0); };
    // The remainder is 0 to 8, so a step is -4 to 4; the cast comes before the subtraction, which
    // keeps unsigned values from wrapping.
    auto step = [this] { return static_cast<int>(random_() % 9) - 4; };
    replay::Frame frame;
    // Jitter builds up in the running time instead of being measured from an even grid.
    wall_time_ += 0.040 + jitter();
    frame.wall_time = wall_time_;
    frame.dt_ms = random_() % 2 == 0 ? 40 : 41;
    if (random_() % 50 == 0)
        frame.keys.push_back(random_() % 2 == 0 ? 0x4000004F : 'a' + static_cast<int>(random_() % 26));
    if (mouse_ != MouseUse::none) {
        if (mouse_ == MouseUse::pixels) {
            // The clamp keeps the pointer on the 1920x1080 display that header() declares.
            x_ = std::clamp(x_ + step(), 0.0, 1919.0);
            y_ = std::clamp(y_ + step(), 0.0, 1079.0);
        } else {
            // A step of 1 moves about 0.67 of a pixel, but a step of 3 still moves exactly 2.
            x_ = std::clamp(x_ + step() / 1.5, 0.0, 1919.0);
            y_ = std::clamp(y_ + step() / 1.5, 0.0, 1079.0);
        }
        frame.mouse = replay::MouseSample{random_() % 10 == 0, x_, y_};
    }
    // The count is raised before the test, so the first hash falls on the 25th frame, not the
    // first.
    if (++frame_ % 25 == 0) frame.state_hash = (static_cast<std::uint64_t>(random_()) << 32) | random_();
    return frame;
}
