#include "app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "drone_set.h"
#include "game.h"
#include "game_loop.h"
#include "logging.h"
#include "random.h"
#include "replay/recording.h"
#include "replay/recording_input.h"
#include "scene/scene.h"
#include "screens.h"
#include "update.h"
#include "ux/keyboard.h"
#include "ux/window.h"

namespace {

// Saves everything a normal run keeps: scene.json, map.json, game.json and the player's classes.
// Nothing at all when the data directory cannot be written, so the old files stay as they were.
void cleanup_everything(Game& game, bool save) {
    if (!save) return;
    game.serialize();
    game.own_drone_set.serialize();
}

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

DataDirStatus prepare_data_dir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return {false, errno_text(ENOTDIR)};
    fs::create_directories(dir, ec);
    if (ec) return {false, ec.message()};
    // A real write finds what the permission bits do not tell: a read-only mount, a full disk.
    fs::path probe = dir / (".write-test-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {false, errno_text(errno)};
    const char block[4096] = {};
    int error = 0;
    if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block))
        error = errno != 0 ? errno : ENOSPC;  // a short write means the disk is full
    else if (::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (error != 0) return {false, errno_text(error)};
    return {};
}

int run_program(Platform& p) {
    const DataDirStatus data_dir = prepare_data_dir(p.data_dir);

    // The battle draws from the seed alone; the installation identifier from a stream of its own, so
    // that a replay needs only the seed whether or not this run made a new identifier.
    SeededRandom random(p.seed);
    SeededRandom id_random(p.seed ^ 0x9e3779b97f4a7c15ULL);

    // The game first, then its battlefield (which reads scene.json), then the window's interface.
    Game game(GameServices{p.clock, random, p.sound, p.game_log, p.scene_log, p.out, p.data_dir});
    if (!data_dir.writable) {
        // Said once on the console and kept on the status bar; the game plays on without saving.
        std::string warning =
            "Nothing will be saved: cannot write to " + p.data_dir.string() + " (" + data_dir.reason + ")";
        p.game_log.warning(warning);
        game.status_bar.warning(warning);
    }
    BattlefieldScene scene(game);
    game.set_scene(&scene);
    game.init_screen(p.window);
    game.deserialize();
    game.own_drone_set.deserialize();
    Keyboard keyboard(p.clock, p.window.keys());

    if (p.configure_logging && data_dir.writable) p.configure_logging();

    std::optional<std::string> update_url = check_for_update(p.on_steam, p.http, p.data_dir, id_random, p.out);

    ScreenIO io{p.window, keyboard, p.clock};
    if (intro_screen(io, game, p.browser, update_url, p.on_steam) == ScreenResult::left) {
        cleanup_everything(game, data_dir.writable);
        return 0;
    }
    loading_screen(io);
    if (loaded_screen(io, scene) == ScreenResult::stopped) {
        cleanup_everything(game, data_dir.writable);
        return 0;
    }

    // The battle starts: its clock, the bases, the replay and the first spawns, all at one time. The
    // frame cap starts once they are done, and the time they took stays out of the battle.
    const double start = p.clock.now();
    game.game_clock.start(start);
    replay::Header header = battle_header(game, p.seed, p.on_steam, start, keyboard.last_event);
    game.start();
    LiveInput live(p.window, p.clock, GameLoop::FPS);
    std::optional<RecordingInput> recorder;
    std::filesystem::path replay_file;
    if (data_dir.writable) {
        std::string error;
        auto writer = start_replay_file(p.data_dir, std::chrono::system_clock::now(), header, replay_file, error);
        if (writer) {
            recorder.emplace(live, std::move(writer), game.status_bar, p.game_log);
        } else {
            p.game_log.warning("This game is not recorded: " + error);
            game.status_bar.warning("This game is not recorded: " + error);
        }
    }
    GameLoop loop(game, p.window, recorder ? static_cast<BattleInput&>(*recorder) : live, keyboard.last_event);
    loop.begin(start);
    while (game.running) loop.frame();
    if (recorder) recorder->finish(game);
    keyboard.last_event = loop.keyboard_last_event();

    // The personal record: the longest time on the battlefield in any Ultra game, won or not. Its
    // replay is kept while it is the record.
    if (game.keep_record() && recorder) set_record_replay(p.data_dir, replay_file.filename().string());

    game_over_screen(io, game, p.on_steam);
    cleanup_everything(game, data_dir.writable);
    return 0;
}
