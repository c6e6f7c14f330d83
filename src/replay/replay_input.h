#pragma once

#include <memory>
#include <optional>

#include "battle_input.h"
#include "replay/replay_file.h"

// The outside of a recorded battle, given back frame by frame from its replay: the time, the keys
// that were down, the mouse and the close requests. After each frame it compares the pause and
// the state hash with the ones recorded and keeps the first frame where they differ.
class ReplayInput : public BattleInput {
public:
    explicit ReplayInput(const replay::Replay& replay);
    ~ReplayInput() override;

    // True when every recorded frame has been played.
    bool at_end() const { return next_ >= frames_.size(); }
    // Frames played so far.
    long long frames_played() const { return static_cast<long long>(next_); }
    // The first frame (counted from 1) whose state differs from the recording, if any.
    std::optional<long long> first_difference() const { return first_difference_; }

    void start(double) override {}
    bool poll_quit() override { return current().quit; }
    const KeyState& keys() const override;
    const Mouse& mouse() const override;
    FrameTime tick() override { return {current().dt_ms, current().wall_time}; }
    void sleep(double) override {}
    void end_frame(const Game& game) override;

private:
    class Keys;
    class RecordedMouse;
    const replay::Frame& current() const;

    const std::vector<replay::Frame>& frames_;
    std::size_t next_ = 0;
    std::optional<long long> first_difference_;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<RecordedMouse> mouse_;
};
