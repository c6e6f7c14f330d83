#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "battle_input.h"
#include "game.h"
#include "game_loop.h"
#include "random.h"
#include "replay/headless_window.h"
#include "replay/replay_file.h"
#include "scene/scene.h"
#include "support/fakes.h"

// The outside of a battle as a test hands it over, one frame at a time, in a replay's terms: the
// close request, the keys down, the mouse and the frame's time.
class FrameFeed : public BattleInput {
public:
    FrameFeed();
    ~FrameFeed() override;

    // The frame the next loop frame reads.
    void set(const replay::Frame& frame) { frame_ = frame; }

    void start(double) override {}
    bool poll_quit() override { return frame_.quit; }
    const KeyState& keys() const override;
    const Mouse& mouse() const override;
    FrameTime tick() override { return {frame_.dt_ms, frame_.wall_time}; }
    void sleep(double) override {}

private:
    class Keys;
    class FedMouse;
    replay::Frame frame_;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<FedMouse> mouse_;
};

// One quiet frame (no key, no mouse, 40 ms on `clock`) handed to `input` and played by `loop`, not
// drawn.
void play_quiet_frame(FakeClock& clock, FrameFeed& input, GameLoop& loop);

// The frames of a replay, whatever holds them in it.
std::vector<replay::Frame> recorded_frames(const replay::Replay& replay);

// A battle set up from a replay's header, as a replay sets one up (its data files in a folder of its
// own, a headless window of the recorded display's size), with its own seed, and a loop that plays
// the frames handed to it. It is then begun as the replay begins it, or restored from a snapshot.
struct HeaderBattle {
    HeaderBattle(const replay::Header& header, std::uint64_t seed);
    ~HeaderBattle();

    // The battle starts at the header's start time: its clock, the bases and the first spawns.
    void begin();
    // Restores a snapshot file and lets the loop go on from it; the error, or empty.
    std::string restore(std::string_view file);
    // One frame of the loop with this outside, not drawn.
    void play(const replay::Frame& frame);

    const replay::Header header;
    TempDir dir;
    FakeClock clock;
    SeededRandom random;
    FakeSound sound;
    RecordingLogger game_log;
    RecordingLogger scene_log;
    std::ostringstream out;
    HeadlessWindow window;
    Game game;
    BattlefieldScene scene;
    FrameFeed input;
    GameLoop loop;
};
