#include "replay/playback.h"

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "frame_clock.h"
#include "game.h"
#include "game_loop.h"
#include "random.h"
#include "replay/headless_window.h"
#include "replay/recording.h"
#include "replay/recording_input.h"
#include "replay/replay_input.h"
#include "replay/state_hash.h"
#include "scene/scene.h"
#include "screens.h"
#include "ux/keyboard.h"
#include "ux/screen.h"
#include "ux/ux.h"
#include "ux/window.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "velmora-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder in " + base.string());
        path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    fs::path path;
};

// Writes the header's files into the folder and answers the folder, the data folder of the battle
// played again; the reader has checked that their paths stay inside it.
const fs::path& with_files(const fs::path& folder, const replay::Header& header) {
    for (const auto& [name, text] : header.files) {
        fs::path file = folder / name;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + file.string());
    }
    return folder;
}

const char* outcome_text(replay::Outcome outcome) {
    switch (outcome) {
        case replay::Outcome::won:
            return "won";
        case replay::Outcome::lost:
            return "lost";
        case replay::Outcome::quit:
            break;
    }
    return "quit";
}

}  // namespace

struct ReplayedBattle::Parts {
    Parts(const replay::Replay& replay, Window& window, Services services)
        : random(replay.header.seed),
          out(nullptr),
          game(GameServices{services.clock, random, services.sound, services.game_log, services.scene_log, out,
                            with_files(folder.path, replay.header)}),
          scene(game),
          input(replay) {
        game.set_scene(&scene);
        game.init_screen(window);
        game.deserialize();
        game.own_drone_set.deserialize();
        loop = std::make_unique<GameLoop>(game, window, input, replay.header.keyboard_last_event);
        game.game_clock.start(replay.header.start_time);
        game.start();
        loop->begin(replay.header.start_time);
    }

    TemporaryFolder folder;
    SeededRandom random;
    std::ostream out;  // the status bar's echo on standard output is not repeated
    Game game;
    BattlefieldScene scene;
    ReplayInput input;
    std::unique_ptr<GameLoop> loop;
};

ReplayedBattle::ReplayedBattle(const replay::Replay& replay, Window& window, Services services)
    : replay_(replay), parts_(std::make_unique<Parts>(replay, window, services)) {}

ReplayedBattle::~ReplayedBattle() = default;

Game& ReplayedBattle::game() { return parts_->game; }
GameLoop& ReplayedBattle::loop() { return *parts_->loop; }
const ReplayInput& ReplayedBattle::input() const { return parts_->input; }

bool ReplayedBattle::step(bool show) {
    if (!parts_->game.running || parts_->input.at_end() || parts_->input.first_difference()) return false;
    parts_->loop->frame(show);
    return true;
}

bool ReplayedBattle::ended_as_recorded() const {
    const Game& game = parts_->game;
    const auto& ending = replay_.ending;
    return !game.running && ending && !parts_->input.first_difference() &&
           ending->frames == parts_->input.frames_played() && ending->outcome == battle_outcome(game) &&
           ending->final_hash == battle_state_hash(game);
}

std::optional<replay::Replay> load_replay(const fs::path& file, std::ostream& err) {
    replay::ReadResult read = replay::read_file(file, BATTLE_RULES_VERSION);
    if (!read.replay) {
        err << "velmora: cannot replay " << file.string() << ": " << read.error << '\n';
        return std::nullopt;
    }
    return std::move(read.replay);
}

int check_replay(const fs::path& file, ReplayedBattle::Services services, std::ostream& out, std::ostream& err) {
    std::optional<replay::Replay> replay = load_replay(file, err);
    if (!replay) return 1;
    HeadlessWindow window({replay->header.display_width, replay->header.display_height});
    double started = services.clock.now();
    ReplayedBattle battle(*replay, window, services);
    while (battle.step(false)) {
    }
    double seconds = services.clock.now() - started;
    const ReplayInput& input = battle.input();
    if (input.first_difference()) {
        err << "velmora: replay " << file.string() << " differs from the recorded game at frame "
            << *input.first_difference() << '\n';
        return 1;
    }
    if (battle.game().running || !replay->ending) {
        err << "velmora: replay ends at frame " << input.frames_played() << " before the game's end\n";
        return 1;
    }
    if (!battle.ended_as_recorded()) {
        err << "velmora: replay " << file.string() << " differs from the recorded game at its end (frame "
            << input.frames_played() << ")\n";
        return 1;
    }
    long long per_second = seconds > 0 ? std::llround(input.frames_played() / seconds) : 0;
    out << "replay ok: " << input.frames_played() << " frames, " << outcome_text(replay->ending->outcome) << ", "
        << per_second << " frames per second\n";
    return 0;
}

int play_replay(const fs::path& file, const replay::Replay& replay, Window& window, ReplayedBattle::Services services,
                bool on_steam) {
    ReplayedBattle battle(replay, window, services);
    Game& game = battle.game();
    Keyboard viewer(services.clock, window.keys());
    int speed = 1;
    bool paused = false;
    std::string name = file.filename().string();
    battle.loop().overlay = [&] {
        std::string line = "REPLAY " + name + " at " + std::to_string(speed) + "x" + (paused ? ", paused" : "") +
                           "   1 2 4 8: speed   PAUSE/F9: pause   ESC: end";
        game.ux_object->draw_map_banner(line, 16, colors::lightblue);
    };
    FrameClock cap(services.clock, GameLoop::FPS);
    cap.start();
    bool escaped = false;
    while (!escaped) {
        if (window.poll_quit() || viewer.pressed(keys::Escape)) {
            escaped = true;
            break;
        }
        for (int s : {1, 2, 4, 8})
            if (viewer.pressed(keys::digit(s))) speed = s;
        if (viewer.pressed(keys::Pause) || viewer.pressed(keys::PauseAlt)) paused = !paused;
        if (paused) {
            battle.loop().redraw();
        } else {
            bool more = true;
            for (int k = 0; k < speed && more; ++k) more = battle.step(k == speed - 1);
            if (!more) break;
        }
        cap.tick();
    }
    if (!escaped) {
        // The end screen with the game's figures, as the player saw it (a new record included).
        game.keep_record();
        ScreenIO io{window, viewer, services.clock};
        game_over_screen(io, game, on_steam);
    }
    return 0;
}
