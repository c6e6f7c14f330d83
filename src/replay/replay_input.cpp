/*
 * Feeds a replay's frames to a battle as its input and checks the battle against them. upcoming()
 * loads one frame and returns that same one until end_frame() releases it; the key and mouse views
 * look it up at each call, so they never need updating. Reading input outside that span throws.
 */
#include "replay/replay_input.h"

#include <algorithm>
#include <stdexcept>

#include "game.h"
#include "replay/state_hash.h"

class ReplayInput::Keys : public KeyState {
public:
    explicit Keys(const ReplayInput& input) : input_(input) {}
    bool is_down(Key key) const override {
        const auto& down = input_.current().keys;
        return std::find(down.begin(), down.end(), key) != down.end();
    }

private:
    const ReplayInput& input_;
};

class ReplayInput::RecordedMouse : public Mouse {
public:
    explicit RecordedMouse(const ReplayInput& input) : input_(input) {}
    bool left_down() const override { return sample().left_down; }
    Vec2 position() const override { return {sample().x, sample().y}; }

private:
    // A frame recorded without a mouse sample reads as button up at 0, 0.
    replay::MouseSample sample() const { return input_.current().mouse.value_or(replay::MouseSample{}); }
    const ReplayInput& input_;
};

ReplayInput::ReplayInput(replay::Reader& reader, long long played)
    : reader_(reader),
      played_(played),
      keys_(std::make_unique<Keys>(*this)),
      mouse_(std::make_unique<RecordedMouse>(*this)) {}

ReplayInput::~ReplayInput() = default;

const KeyState& ReplayInput::keys() const { return *keys_; }

const Mouse& ReplayInput::mouse() const { return *mouse_; }

const replay::Frame* ReplayInput::upcoming() {
    if (!loaded_) {
        const replay::Frame* next = reader_.next();
        if (!next) return nullptr;
        frame_ = *next;
        loaded_ = true;
    }
    return &frame_;
}

const replay::Frame& ReplayInput::current() const {
    if (!loaded_) throw std::logic_error("a replayed frame was asked for with none to play");
    return frame_;
}

void ReplayInput::end_frame(const Game& game) {
    const replay::Frame& frame = current();
    bool same = frame.paused == game.paused;
    // played_ does not count this frame yet: with trusted_through_ at 50, frame 50 (played_ 49)
    // skips the hash and frame 51 is compared.
    if (same && frame.state_hash && played_ >= trusted_through_) same = *frame.state_hash == battle_state_hash(game);
    loaded_ = false;
    ++played_;
    // played_ is already raised, so the number counts from 1.
    if (!same && !first_difference_) first_difference_ = played_;
}
