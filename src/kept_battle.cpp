/*
 * Keeps a battle as a packed snapshot under fixed names in the data folder and brings it back in a
 * later run. keep() writes the file; find() reads it and sets it aside at once if a check fails.
 * To continue, restore() loads the found state into a fresh game and go_on() then sets its clock,
 * while take() moves the file out of the kept place until forget_continued() deletes it. abandon()
 * is the other way out: it settles the record, then removes the file.
 */
#include "kept_battle.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "game.h"
#include "io/json_file.h"
#include "replay/recording.h"

namespace kept_battle {

namespace fs = std::filesystem;

namespace {

// A packed state is never much larger than the state it holds.
constexpr std::uintmax_t MOST_FILE = snapshot::MAX_STATE + (1u << 20);

fs::path kept_path(const fs::path& data_dir, const Place& place) { return data_dir / place.file; }

// The whole file, or why it cannot be read.
std::string read_bounded(const fs::path& path, std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return "not a file";
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return ec.message();
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (size > MOST_FILE) return "the file is larger than a snapshot may be";
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::error_code(errno, std::generic_category()).message();
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken yields fewer bytes; the buffer is cut to what
    // was read.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return "a read error";
    return {};
}

// Moves `from` to `to` unless `to` exists: a hard link that refuses an existing name, then the old
// name removed. Where the file system has no hard links, a rename after a look.
bool move_without_replacing(const fs::path& from, const fs::path& to) {
    // link() tests and creates the name in one step, so a file that appears at the last moment is
    // not replaced.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    std::error_code ec;
    // A look that fails counts as a refusal too, since the rename would replace an existing file.
    if (fs::exists(to, ec) || ec) return false;
    fs::rename(from, to, ec);
    return !ec;
}

}  // namespace

Lookup find(const fs::path& data_dir, const Place& place) {
    Lookup lookup;
    const fs::path path = kept_path(data_dir, place);
    std::error_code ec;
    // symlink_status() does not follow links, so a link whose target is gone is handled as an
    // unreadable battle, not as none.
    if (!fs::exists(fs::symlink_status(path, ec))) return lookup;
    std::string bytes;
    std::string error = read_bounded(path, bytes);
    snapshot::Unpacked unpacked;
    if (error.empty()) {
        unpacked = snapshot::unpack(bytes, BATTLE_RULES_VERSION);
        error = unpacked.error;
    }
    if (error.empty() && !unpacked.summary) error = "a snapshot without the summary of its battle";
    if (!error.empty()) {
        lookup.error = error;
        lookup.set_aside = set_aside_unreadable(data_dir, place);
        return lookup;
    }
    lookup.battle = Found{*unpacked.summary, std::move(unpacked.state)};
    return lookup;
}

fs::path set_aside_unreadable(const fs::path& data_dir, const Place& place) {
    const fs::path from = kept_path(data_dir, place);
    // The plain stem is tried first, then .2, .3 and so on to .1000; with all of them taken the
    // result is empty.
    for (int n = 1; n <= 1000; ++n) {
        std::string name(place.unreadable_stem);
        if (n > 1) name += "." + std::to_string(n);
        name += ".snapshot";
        const fs::path to = data_dir / name;
        if (move_without_replacing(from, to)) return to;
        std::error_code ec;
        if (!fs::exists(to, ec)) return {};  // it failed for another reason than the name
    }
    return {};
}

bool keep(const Game& game, const fs::path& data_dir, std::int64_t kept_at) {
    const std::string file = snapshot::pack(snapshot::take(game), snapshot::summarize(game, kept_at));
    return write_file_atomically(kept_path(data_dir, SUSPENDED), file);
}

std::string restore(Game& game, const Found& battle) {
    std::string error = snapshot::restore_state(battle.state, game);
    if (!error.empty()) return error;
    // It was kept as its loop ended.
    game.running = true;
    return {};
}

void go_on(Game& game, double wall_time) { game.game_clock.set_frame(wall_time, true); }

bool take(const fs::path& data_dir, const Place& place) {
    std::error_code ec;
    fs::rename(kept_path(data_dir, place), data_dir / place.continued, ec);
    if (!ec) return true;
    // When the rename fails, deleting the file also keeps it from being continued twice.
    return fs::remove(kept_path(data_dir, place), ec);
}

void forget_continued(const fs::path& data_dir, const Place& place) {
    std::error_code ec;
    fs::remove(data_dir / place.continued, ec);
}

bool abandon(Game& game, const Found& battle, const fs::path& data_dir, const Place& place) {
    // keep_record() is called for an Ultra battle only. If writing the record fails, that is
    // logged and the result still tells of the record.
    bool record = battle.summary.ultra && game.keep_record(battle.summary.seconds);
    if (record && !write_file_atomically(game.filename(), game.file_text()))
        game.logger.warning("Could not write " + game.filename().string());
    std::error_code ec;
    fs::remove(kept_path(data_dir, place), ec);
    return record;
}

}  // namespace kept_battle
