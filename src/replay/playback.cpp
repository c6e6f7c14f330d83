#include "replay/playback.h"

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "game.h"
#include "game_loop.h"
#include "io/printable_text.h"
#include "random.h"
#include "replay/headless_window.h"
#include "replay/recording.h"
#include "replay/recording_input.h"
#include "replay/replay_input.h"
#include "replay/replay_seek.h"
#include "replay/state_hash.h"
#include "replay/stop_signals.h"
#include "scene/scene.h"
#include "screens.h"
#include "snapshot/snapshot.h"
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

// The replayed battle's log, with control characters escaped: its data files came from the replay.
class PrintableLog : public Logger {
public:
    explicit PrintableLog(Logger& log) : log_(log) {}
    void log(LogLevel level, const std::string& message) override { log_.log(level, printable(message)); }

private:
    Logger& log_;
};

// The window as the player's side of the playback reads it: a stop signal counts as a close request.
class StoppableWindow : public Window {
public:
    StoppableWindow(Window& window, StopSignals* stop) : window_(window), stop_(stop) {}
    Canvas& canvas() override { return window_.canvas(); }
    const KeyState& keys() const override { return window_.keys(); }
    const KeyNames& key_names() const override { return window_.key_names(); }
    const Mouse& mouse() const override { return window_.mouse(); }
    bool poll_quit() override {
        const bool quit = window_.poll_quit();
        if (stop_ && !signal) signal = stop_->taken();
        return quit || signal;
    }
    void present() override { window_.present(); }
    void set_caption(const std::string& caption) override { window_.set_caption(caption); }

    // The stop signal taken, if one came.
    std::optional<int> signal;

private:
    Window& window_;
    StopSignals* stop_;
};

// Says that a stop signal ended the playback and answers the exit status for it.
int stopped_by(int signal, const std::string& file, long long frames, std::ostream& err) {
    err << "velmora: replay " << file << " stopped by " << StopSignals::name(signal) << " at frame " << frames << '\n';
    return 128 + signal;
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
    Parts(replay::Reader& reader, Window& window, Services services, const Resumed* from)
        : game_log(services.game_log),
          scene_log(services.scene_log),
          random(reader.header().seed),
          out(nullptr),
          game(GameServices{services.clock, random, services.sound, game_log, scene_log, out,
                            with_files(folder.path, reader.header())}),
          scene(game),
          input(reader, from ? from->frames : 0) {
        game.set_scene(&scene);
        game.init_screen(window);
        game.deserialize();
        game.own_drone_set.deserialize();
        loop = std::make_unique<GameLoop>(game, window, input, reader.header().keyboard_last_event);
        if (from) {
            const std::string error = snapshot::restore_state(from->state, game);
            if (!error.empty())
                throw NotRestored("its snapshot at frame " + std::to_string(from->frames) +
                                  " cannot be restored: " + error);
            loop->resume();
            return;
        }
        if (const std::string& snapshot = reader.header().snapshot; !snapshot.empty()) {
            // A continued battle goes on from where it was kept.
            if (std::string error = snapshot::restore(snapshot, game); !error.empty())
                throw NotRestored("its snapshot cannot be restored: " + error);
            loop->resume();
            return;
        }
        game.game_clock.start(reader.header().start_time);
        game.start();
        loop->begin(reader.header().start_time);
    }

    TemporaryFolder folder;
    PrintableLog game_log;
    PrintableLog scene_log;
    SeededRandom random;
    std::ostream out;  // the status bar's echo on standard output is not repeated
    Game game;
    BattlefieldScene scene;
    ReplayInput input;
    std::unique_ptr<GameLoop> loop;
};

ReplayedBattle::ReplayedBattle(replay::Reader& reader, Window& window, Services services)
    : reader_(reader), parts_(std::make_unique<Parts>(reader, window, services, nullptr)) {}

ReplayedBattle::ReplayedBattle(replay::Reader& reader, Window& window, Services services, const Resumed& from)
    : reader_(reader), parts_(std::make_unique<Parts>(reader, window, services, &from)) {}

ReplayedBattle::~ReplayedBattle() = default;

Game& ReplayedBattle::game() { return parts_->game; }
GameLoop& ReplayedBattle::loop() { return *parts_->loop; }
const ReplayInput& ReplayedBattle::input() const { return parts_->input; }
ReplayInput& ReplayedBattle::input() { return parts_->input; }
const replay::Frame* ReplayedBattle::upcoming() { return parts_->input.upcoming(); }

bool ReplayedBattle::step(bool show) {
    if (!parts_->game.running || parts_->input.first_difference() || !parts_->input.upcoming()) return false;
    parts_->loop->frame(show);
    return true;
}

PlaybackEnd ReplayedBattle::end(const std::string& file) {
    const Game& game = parts_->game;
    ReplayInput& input = parts_->input;
    const std::string frame = std::to_string(input.frames_played());
    const std::string differs = "replay " + file + " differs from the recorded game ";
    if (input.first_difference()) {
        const std::string at = "at frame " + std::to_string(*input.first_difference());
        return {false, differs + at, "differs from the recorded game " + at};
    }
    // The replayed game ended and the recorded one goes on.
    if (!game.running && input.upcoming()) {
        const std::string what = std::string("the replayed game ended (") + outcome_text(battle_outcome(game)) +
                                 "), the recorded one went on";
        return {false, differs + "at frame " + frame + ": " + what, "at frame " + frame + " " + what};
    }
    switch (reader_.end().value_or(replay::Reader::End::cut)) {
        case replay::Reader::End::corrupted:
            return {false, "cannot replay " + file + ": " + reader_.error(), reader_.error()};
        case replay::Reader::End::cut:
            return {false, "replay ends at frame " + frame + " before the game's end",
                    "the file ends at frame " + frame + " before the game's end"};
        case replay::Reader::End::ending:
            break;
    }
    const replay::Ending& ending = *reader_.ending();
    if (game.running) {
        const std::string what =
            std::string("the recorded game ended (") + outcome_text(ending.outcome) + "), the replayed one went on";
        return {false, differs + "at frame " + frame + ": " + what, "at frame " + frame + " " + what};
    }
    if (ending.frames != input.frames_played() || ending.outcome != battle_outcome(game) ||
        ending.final_hash != battle_state_hash(game))
        return {false, differs + "at its end (frame " + frame + ")",
                "differs from the recorded game at its end (frame " + frame + ")"};
    return {true, {}, {}};
}

std::string printable(std::string_view text) { return printable_text(text); }

std::unique_ptr<replay::Reader> open_replay(const fs::path& file, std::ostream& err) {
    std::string error;
    std::unique_ptr<replay::Reader> reader = replay::Reader::open(file, BATTLE_RULES_VERSION, error);
    if (!reader) err << "velmora: cannot replay " << printable(file.string()) << ": " << printable(error) << '\n';
    return reader;
}

namespace {

// Runs `play`; a battle that cannot be set up again is said on `err` ("velmora: cannot replay FILE:
// ...") and answers 1; another exception says what it says with control characters escaped, as the
// battle's data files came from the replay.
template <typename Play>
int printably(Play play, const std::string& shown, std::ostream& err) {
    try {
        return play();
    } catch (const ReplayedBattle::NotRestored& e) {
        err << "velmora: cannot replay " << shown << ": " << printable(e.what()) << '\n';
        return 1;
    } catch (const std::exception& e) {
        throw std::runtime_error(printable(e.what()));
    }
}

}  // namespace

int check_replay(const fs::path& file, ReplayedBattle::Services services, std::ostream& out, std::ostream& err,
                 StopSignals* stop) {
    std::unique_ptr<replay::Reader> reader = open_replay(file, err);
    if (!reader) return 1;
    const std::string shown = printable(file.string());
    return printably(
        [&] {
            HeadlessWindow window({reader->header().display_width, reader->header().display_height});
            double started = services.clock.now();
            ReplayedBattle battle(*reader, window, services);
            for (;;) {
                if (stop)
                    if (std::optional<int> signal = stop->taken())
                        return stopped_by(*signal, shown, battle.input().frames_played(), err);
                if (!battle.step(false)) break;
            }
            double seconds = services.clock.now() - started;
            const PlaybackEnd end = battle.end(shown);
            if (!end.as_recorded) {
                err << "velmora: " << end.message << '\n';
                return 1;
            }
            const long long frames = battle.input().frames_played();
            long long per_second = seconds > 0 ? std::llround(frames / seconds) : 0;
            out << "replay ok: " << frames << " frames, " << outcome_text(reader->ending()->outcome) << ", "
                << per_second << " frames per second\n";
            return 0;
        },
        shown, err);
}

int play_replay(const fs::path& file, replay::Reader& reader, Window& window, ReplayedBattle::Services services,
                bool on_steam, std::ostream& err, StopSignals* stop) {
    return printably(
        [&] {
            ReplaySeeker seeker(reader, window, services);
            Clock& clock = services.clock;
            StoppableWindow viewer_window(window, stop);
            Keyboard viewer(clock, window.keys());
            int speed = 1;
            bool paused = false;
            const std::string length = battle_time_text(seeker.length().seconds);
            std::optional<std::string> stopped;  // why the playback stopped early, once it has
            // The line names no file: with the keys and the times it would not fit on the map.
            const auto with_line = [&](ReplayedBattle& battle) {
                battle.loop().overlay = [&] {
                    const std::string at = "REPLAY " + battle_time_text(seeker.seconds()) + " / " + length;
                    std::string line = stopped
                                           ? at + ": " + *stopped + "  \u2190: 30 s back  HOME: start  ESC: end"
                                           : at + " at " + std::to_string(speed) + "x" + (paused ? ", paused" : "") +
                                                 "  \u2190\u2192: 30 s  HOME: start  1 2 4 8: speed  PAUSE/F9: "
                                                 "pause  ESC: end";
                    seeker.battle().game().ux_object->draw_map_banner(line, 16, colors::lightblue);
                };
            };
            with_line(seeker.battle());
            seeker.on_new_battle = with_line;
            const double frame_time = 1.0 / GameLoop::FPS;
            // Each recorded frame takes its recorded time step, divided by the speed: the next is due
            // then. Frames already due when another is due too are played without drawing, but one is
            // drawn at least once a frame time.
            double due = clock.now();
            double drawn = due - frame_time;
            bool ended = false;
            for (;;) {
                if (viewer_window.poll_quit() || viewer.pressed(keys::Escape) ||
                    (stopped && viewer.pressed(keys::Return))) {
                    ended = !stopped;
                    break;
                }
                for (int s : {1, 2, 4, 8})
                    if (viewer.pressed(keys::digit(s))) speed = s;
                if (!stopped && (viewer.pressed(keys::Pause) || viewer.pressed(keys::PauseAlt))) {
                    paused = !paused;
                    due = clock.now();
                }
                // A jump: 30 s of battle back or forward, or to the start. One that reaches the end
                // pauses there, so that the end screen is not jumped into.
                std::optional<ReplaySeeker::Landed> landed;
                if (viewer.pressed(keys::Left))
                    landed = seeker.jump_by(-SECONDS_PER_JUMP);
                else if (!stopped && viewer.pressed(keys::Right))
                    landed = seeker.jump_by(SECONDS_PER_JUMP);
                else if (viewer.pressed(keys::Home))
                    landed = seeker.jump_to_start();
                if (landed) {
                    due = clock.now();
                    if (*landed == ReplaySeeker::Landed::failed) {
                        err << "velmora: cannot jump in replay " << printable(file.string()) << ": " << seeker.error()
                            << '\n';
                        stopped = "cannot jump: " + seeker.error();
                    } else {
                        stopped.reset();
                        if (*landed == ReplaySeeker::Landed::end) paused = true;
                    }
                }
                if (paused || stopped) {
                    seeker.battle().loop().redraw();
                    clock.sleep(frame_time);
                    continue;
                }
                const double now = clock.now();
                if (now < due) {
                    clock.sleep(std::min(due - now, frame_time));
                    continue;
                }
                // Far behind (a slow machine, a stopped process): go on from now instead of racing.
                if (now - due > 0.25) due = now;
                const replay::Frame* next = seeker.battle().upcoming();
                const double next_due = due + (next ? next->dt_ms / 1000.0 / speed : 0);
                const bool show = next_due > now || now - drawn >= frame_time;
                if (seeker.step(show)) {
                    if (show) drawn = now;
                    due = next_due;
                    continue;
                }
                const PlaybackEnd end = seeker.battle().end(printable(file.string()));
                if (end.as_recorded) {
                    // The end screen with the game's figures, as the player saw it (a record it set
                    // included).
                    Game& game = seeker.battle().game();
                    game.keep_record();
                    ScreenIO io{viewer_window, viewer, clock};
                    game_over_screen(io, game, on_steam);
                    return viewer_window.signal ? 128 + *viewer_window.signal : 0;
                }
                // The playback stands at its last frame, its line saying why, until the player ends it
                // or jumps back.
                err << "velmora: " << end.message << '\n';
                stopped = end.line;
            }
            const long long frames = seeker.frame();
            if (ended)
                return viewer_window.signal ? stopped_by(*viewer_window.signal, printable(file.string()), frames, err)
                                            : 0;
            return viewer_window.signal ? 128 + *viewer_window.signal : 1;
        },
        printable(file.string()), err);
}
