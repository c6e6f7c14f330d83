/*
 * Plays a battle from frames a test hands in instead of from real devices. The loop reads keys,
 * mouse, close request and time from the one frame the feed stores. HeaderBattle builds the whole
 * game around a replay's header and must be begun or restored before frames are played.
 */
#include "support/fed_battle.h"

#include <algorithm>

#include "snapshot/snapshot.h"

class FrameFeed::Keys : public KeyState {
public:
    // Keeps a reference, not a copy: set() assigns into the same frame, so this view shows each
    // new one without being rebuilt.
    explicit Keys(const replay::Frame& frame) : frame_(frame) {}
    bool is_down(Key key) const override {
        return std::find(frame_.keys.begin(), frame_.keys.end(), key) != frame_.keys.end();
    }

private:
    const replay::Frame& frame_;
};

class FrameFeed::FedMouse : public Mouse {
public:
    explicit FedMouse(const replay::Frame& frame) : frame_(frame) {}
    bool left_down() const override { return frame_.mouse && frame_.mouse->left_down; }
    Vec2 position() const override { return frame_.mouse ? Vec2{frame_.mouse->x, frame_.mouse->y} : Vec2{}; }

private:
    const replay::Frame& frame_;
};

FrameFeed::FrameFeed() : keys_(std::make_unique<Keys>(frame_)), mouse_(std::make_unique<FedMouse>(frame_)) {}
// Defined here because unique_ptr needs the complete Keys and FedMouse to delete them.
FrameFeed::~FrameFeed() = default;

const KeyState& FrameFeed::keys() const { return *keys_; }
const Mouse& FrameFeed::mouse() const { return *mouse_; }

std::vector<replay::Frame> recorded_frames(const replay::Replay& replay) { return replay.frames; }

namespace {

// The data folder of a battle, holding the header's files.
std::filesystem::path with_files(const TempDir& dir, const replay::Header& header) {
    for (const auto& [name, text] : header.files) write_text_file(dir.path() / name, text);
    return dir.path();
}

}  // namespace

// The data files are written while the Game's arguments are evaluated, so they are on disk before
// the deserialize() calls below.
HeaderBattle::HeaderBattle(const replay::Header& header_, std::uint64_t seed)
    : header(header_),
      random(seed),
      window({header.display_width, header.display_height}),
      game(GameServices{clock, random, sound, game_log, scene_log, out, with_files(dir, header)}),
      scene(game),
      loop(game, window, input, header.keyboard_last_event) {
    game.set_scene(&scene);
    game.init_screen(window);
    game.deserialize();
    game.own_drone_set.deserialize();
}

HeaderBattle::~HeaderBattle() = default;

void HeaderBattle::begin() {
    game.game_clock.start(header.start_time);
    game.start();
    loop.begin(header.start_time);
}

std::string HeaderBattle::restore(std::string_view file) {
    std::string error = snapshot::restore(file, game);
    // After a failed restore the loop is not resumed, so check the error before playing on.
    if (error.empty()) loop.resume();
    return error;
}

void HeaderBattle::play(const replay::Frame& frame) {
    input.set(frame);
    loop.frame(false);
}

void play_quiet_frame(FakeClock& clock, FrameFeed& input, GameLoop& loop) {
    replay::Frame frame;
    // The step appears twice, as 40 ms here and 0.04 s on the clock; change both together.
    frame.dt_ms = 40;
    clock.advance(0.04);
    frame.wall_time = clock.now();
    input.set(frame);
    loop.frame(false);
}
