#pragma once

#include <memory>
#include <string>

#include "battle_input.h"
#include "replay/replay_file.h"

class Statusbar;

// Passes the live window and clock on to the battle and writes down, frame by frame, what the
// battle read: the frame's time, the keys found down, the mouse, a close request and the pause,
// with a hash of the battle's state every 25 frames. When writing fails (a full disk) it says so
// once on the status bar and in the log, and the game plays on unrecorded; what was written stays readable.
class RecordingInput : public BattleInput {
public:
    static constexpr int HASH_EVERY = 25;

    RecordingInput(BattleInput& live, std::unique_ptr<replay::Writer> writer, Statusbar& status_bar, Logger& log);
    ~RecordingInput() override;

    void start(double wall_time) override { live_.start(wall_time); }
    bool poll_quit() override;
    const KeyState& keys() const override;
    const Mouse& mouse() const override;
    FrameTime tick() override;
    void sleep(double seconds) override { live_.sleep(seconds); }
    void end_frame(const Game& game) override;

    // Writes how the battle ended and closes the file.
    void finish(const Game& game);
    long long frames() const { return frames_; }

private:
    class Keys;
    class MouseReader;
    void stop_on_failure();

    BattleInput& live_;
    std::unique_ptr<replay::Writer> writer_;
    Statusbar& status_bar_;
    Logger& log_;
    replay::Frame frame_;
    long long frames_ = 0;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<MouseReader> mouse_;
};

// The outcome of a battle that has ended, as a replay keeps it.
replay::Outcome battle_outcome(const Game& game);
