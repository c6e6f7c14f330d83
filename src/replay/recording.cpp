/*
 * Collects what a battle starts from into a replay header and looks after the files of the replays
 * folder. A fresh battle's header comes from battle_header(); a continued battle takes the same
 * header and adds a packed snapshot. start_replay_file() writes a header into a new file named
 * after the start time, then prunes the folder. Pruning reads the marker file that
 * set_record_replay() writes, so that the record's replay is spared.
 */
#include "replay/recording.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "game.h"
#include "io/json_file.h"
#include "logging.h"
#include "snapshot/snapshot.h"
#include "ux/canvas.h"
#include "ux/screen.h"

namespace fs = std::filesystem;

namespace {

// The file in the replays folder that names the record's replay.
fs::path record_marker(const fs::path& data_dir) { return replays_folder(data_dir) / "ultra-record.txt"; }

// A plain replay file name: no folder, nothing hidden.
bool is_replay_name(const std::string& name) {
    // At most 63 bytes. The leading dot rule also refuses a bare ".replay".
    return !name.empty() && name.size() < 64 && name.find('/') == std::string::npos && name[0] != '.' &&
           name.ends_with(".replay");
}

}  // namespace

fs::path replays_folder(const fs::path& data_dir) { return data_dir / "replays"; }

replay::Header battle_header(const Game& game, std::uint64_t seed, bool on_steam, double start_time,
                             double keyboard_last_event) {
    replay::Header header;
    header.program_version = VELMORA_VERSION;
    header.rules_version = BATTLE_RULES_VERSION;
    header.edition = on_steam ? "store" : "ordinary";
    Size display = game.screen_object->display_surface.size();
    header.display_width = display.w;
    header.display_height = display.h;
    header.seed = seed;
    header.start_time = start_time;
    header.keyboard_last_event = keyboard_last_event;
    header.files = game.battle_files();
    return header;
}

replay::Header continued_battle_header(const Game& game, std::uint64_t seed, bool on_steam,
                                       double keyboard_last_event) {
    // The start time is the game clock's last wall time, not a new reading, so the clock must be
    // set before this call.
    replay::Header header = battle_header(game, seed, on_steam, game.game_clock.last_wall(), keyboard_last_event);
    header.snapshot = snapshot::pack(snapshot::take(game));
    return header;
}

std::unique_ptr<replay::Writer> start_replay_file(const fs::path& data_dir,
                                                  std::chrono::system_clock::time_point utc_start,
                                                  const replay::Header& header, fs::path& file, std::string& error) {
    fs::path folder = replays_folder(data_dir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + " (" + ec.message() + ")";
        return nullptr;
    }
    // Two games started in the same second get a number after the time.
    std::string stamp = utc_file_stamp(utc_start);
    std::unique_ptr<replay::Writer> writer;
    for (int n = 1; n <= 9 && !writer; ++n) {
        // For a stamp S the names tried are S.replay, S-2.replay and so on up to S-9.replay. A
        // create() that fails also moves on to the next number.
        file = folder / (stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".replay");
        if (fs::exists(file, ec)) continue;
        writer = replay::Writer::create(file, header, error);
    }
    if (!writer) {
        if (error.empty()) error = "every name for " + stamp + " is taken";
        return nullptr;
    }
    // Runs once the new file exists, so a failed start removes no older replay.
    replay::prune(folder, REPLAYS_KEPT, record_replay(data_dir), file.filename().string());
    return writer;
}

std::optional<std::string> record_replay(const fs::path& data_dir) {
    std::ifstream in(record_marker(data_dir));
    std::string name;
    // A missing marker, an empty one and an unfit name all count as having no record.
    if (!in || !std::getline(in, name) || !is_replay_name(name)) return std::nullopt;
    return name;
}

void set_record_replay(const fs::path& data_dir, const std::string& file_name) {
    // The name must pass is_replay_name(), or record_replay() reads it back as no record.
    write_file_atomically(record_marker(data_dir), file_name + "\n");
}
