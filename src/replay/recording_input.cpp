/*
 * Fills one shared frame_ while the battle reads its input, then hands it to the replay writer.
 * The key and mouse wrappers and poll_quit() and tick() write into that frame as they answer, so
 * only input the battle asked for is noted. end_frame() closes the frame and must follow the
 * frame's reads; finish() comes after the last end_frame().
 */
#include "replay/recording_input.h"

#include <algorithm>

#include "game.h"
#include "replay/state_hash.h"
#include "ux/statusbar.h"

// The live keys, noting each key asked for and found down.
class RecordingInput::Keys : public KeyState {
public:
    Keys(const KeyState& live, replay::Frame& frame) : live_(live), frame_(frame) {}
    bool is_down(Key key) const override {
        bool down = live_.is_down(key);
        // A key asked for twice in a frame is noted once, in the order first found down.
        if (down && std::find(frame_.keys.begin(), frame_.keys.end(), key) == frame_.keys.end())
            frame_.keys.push_back(key);
        return down;
    }

private:
    const KeyState& live_;
    replay::Frame& frame_;
};

// The live mouse, noting what was read of it.
class RecordingInput::MouseReader : public Mouse {
public:
    MouseReader(const Mouse& live, replay::Frame& frame) : live_(live), frame_(frame) {}
    bool left_down() const override {
        bool down = live_.left_down();
        sample().left_down = down;
        return down;
    }
    Vec2 position() const override {
        Vec2 p = live_.position();
        sample().x = p.x;
        sample().y = p.y;
        return p;
    }

private:
    replay::MouseSample& sample() const {
        // The sample is made at the first read, so a frame in which the battle never read the
        // mouse carries none.
        if (!frame_.mouse) frame_.mouse.emplace();
        return *frame_.mouse;
    }
    const Mouse& live_;
    replay::Frame& frame_;
};

RecordingInput::RecordingInput(BattleInput& live, std::unique_ptr<replay::Writer> writer, Statusbar& status_bar,
                               Logger& log)
    : live_(live),
      writer_(std::move(writer)),
      status_bar_(status_bar),
      log_(log),
      keys_(std::make_unique<Keys>(live.keys(), frame_)),
      mouse_(std::make_unique<MouseReader>(live.mouse(), frame_)) {}

RecordingInput::~RecordingInput() = default;

bool RecordingInput::poll_quit() {
    bool quit = live_.poll_quit();
    // Once true it stays true for the frame, even if a later poll answers false.
    frame_.quit = frame_.quit || quit;
    return quit;
}

const KeyState& RecordingInput::keys() const { return *keys_; }

const Mouse& RecordingInput::mouse() const { return *mouse_; }

FrameTime RecordingInput::tick() {
    FrameTime time = live_.tick();
    frame_.dt_ms = time.dt_ms;
    frame_.wall_time = time.wall_time;
    return time;
}

void RecordingInput::end_frame(const Game& game) {
    ++frames_;
    frame_.paused = game.paused;
    // The count is already raised, so the 25th, 50th and 75th frames carry a hash.
    if (frames_ % HASH_EVERY == 0) frame_.state_hash = battle_state_hash(game);
    if (writer_) {
        writer_->add_frame(frame_);
        stop_on_failure();
    }
    // Assigned in place, as keys_ and mouse_ hold references to this very object.
    frame_ = replay::Frame{};
}

void RecordingInput::finish(const Game& game) {
    if (!writer_) return;
    writer_->finish({frames_, battle_outcome(game), battle_state_hash(game)});
    stop_on_failure();
    writer_.reset();
}

void RecordingInput::stop_on_failure() {
    if (!writer_->failed()) return;
    // The text is copied before the reset below destroys the writer that owns the error.
    std::string warning = "Recording stopped: " + writer_->error() + "; the game plays on";
    status_bar_.notice(warning);
    log_.warning(warning);
    writer_.reset();
}

replay::Outcome battle_outcome(const Game& game) {
    if (game.exit_message == "Mission successful.") return replay::Outcome::won;
    if (game.exit_message == "Mission failed.") return replay::Outcome::lost;
    return replay::Outcome::quit;
}
