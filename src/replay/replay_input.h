#pragma once

#include <memory>
#include <optional>

#include "battle_input.h"
#include "replay/replay_file.h"

// The outside of a recorded battle, given back frame by frame as its replay is read: the time, the
// keys that were down, the mouse and the close requests. After each frame it compares the pause and
// the state hash with the ones recorded and keeps the first frame where they differ.
class ReplayInput : public BattleInput {
public:
    // `played`: the frames the battle has played already, when it goes on from a snapshot taken after
    // them (the reader then stands after them too).
    explicit ReplayInput(replay::Reader& reader, long long played = 0);
    ~ReplayInput() override;

    // The recorded frame the battle plays next, read from the replay when first asked for; nothing
    // once the recorded frames are over (the reader tells how they ended).
    const replay::Frame* upcoming();
    // Frames played so far.
    long long frames_played() const { return played_; }
    // The first frame (counted from 1) whose state differs from the recording, if any.
    std::optional<long long> first_difference() const { return first_difference_; }
    // Frames up to `frame` (counted from 1) were compared with the recording when a battle first
    // played them: played again, they skip the state hash, by far the dearest part of the comparison.
    // Their pause is still compared.
    void trust_through(long long frame) { trusted_through_ = frame; }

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
    // The frame being played; asked for only between upcoming() and end_frame().
    const replay::Frame& current() const;

    replay::Reader& reader_;
    replay::Frame frame_;
    bool loaded_ = false;
    long long played_ = 0;
    long long trusted_through_ = 0;
    std::optional<long long> first_difference_;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<RecordedMouse> mouse_;
};
