#include "kept_battle.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "game.h"
#include "io/json_file.h"

namespace kept_battle {

namespace fs = std::filesystem;

namespace {

// A packed state is never much larger than the state it holds.
constexpr std::uintmax_t MOST_FILE = snapshot::MAX_STATE + (1u << 20);

fs::path kept_path(const fs::path& data_dir, const Place& place) { return data_dir / place.file; }

// Why a kept file could not be read; `access` when the player may not read it, which is no damage.
struct ReadFailure {
    std::string why;
    bool access = false;
};

// The whole file, or why it cannot be read.
ReadFailure read_bounded(const fs::path& path, std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {"not a file"};
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return {ec.message()};
    if (size > MOST_FILE) return {"the file is larger than a snapshot may be"};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error = errno;
        return {std::error_code(error, std::generic_category()).message(), error == EACCES || error == EPERM};
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return {"a read error"};
    return {};
}

// Whether anything stands at the path, a link to nowhere included.
bool taken(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec)) || (ec && ec != std::errc::no_such_file_or_directory);
}

// Moves `from` to `to` unless `to` exists: a hard link that refuses an existing name, then the old
// name removed. Where the file system has no hard links, a rename after a look.
bool move_without_replacing(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    if (taken(to)) return false;
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// The kept file read and unpacked (checked whole, its state handed back or not), or why not.
snapshot::Unpacked read_kept(const fs::path& path, snapshot::Take take, ReadFailure& failure) {
    std::string bytes;
    failure = read_bounded(path, bytes);
    if (!failure.why.empty()) return {};
    snapshot::Unpacked unpacked = snapshot::unpack_kept(bytes, take);
    failure.why = unpacked.error;
    if (failure.why.empty() && !unpacked.summary) failure.why = "a snapshot without the summary of its battle";
    return unpacked;
}

}  // namespace

Lookup find(const fs::path& data_dir, const Place& place) {
    Lookup lookup;
    const fs::path path = kept_path(data_dir, place);
    if (!taken(path)) return lookup;
    ReadFailure failure;
    snapshot::Unpacked unpacked = read_kept(path, snapshot::Take::check_only, failure);
    if (failure.access) {
        lookup.error = "cannot read " + path.filename().string() + " (" + failure.why + "); it stays where it is";
        return lookup;
    }
    if (!failure.why.empty()) {
        lookup.error = failure.why;
        lookup.set_aside = set_aside_unreadable(data_dir, place);
        return lookup;
    }
    lookup.battle = Found{*unpacked.summary, unpacked.rules_version, std::move(unpacked.program_version), path};
    return lookup;
}

void tidy_continued(const fs::path& data_dir) {
    for (const Place* place : {&SUSPENDED, &INTERRUPTED}) {
        const fs::path continued = data_dir / place->continued;
        if (!taken(continued)) continue;
        if (!move_without_replacing(continued, kept_path(data_dir, *place))) {
            std::error_code ec;
            fs::remove(continued, ec);
        }
    }
    sync_folder(data_dir);
}

fs::path set_aside_unreadable(const fs::path& data_dir, const Place& place) {
    const fs::path from = kept_path(data_dir, place);
    for (int n = 1; n <= 1000; ++n) {
        std::string name(place.unreadable_stem);
        if (n > 1) name += "." + std::to_string(n);
        name += ".snapshot";
        const fs::path to = data_dir / name;
        if (move_without_replacing(from, to)) {
            sync_folder(data_dir);
            return to;
        }
        if (!taken(to)) return {};  // it failed for another reason than the name
    }
    return {};
}

bool keep(const Game& game, const fs::path& data_dir, const snapshot::Summary& summary, std::string* why) {
    const std::string file = snapshot::pack(snapshot::take(game), summary);
    return write_file_atomically(kept_path(data_dir, SUSPENDED), file, why);
}

bool keep(const Game& game, const fs::path& data_dir, std::int64_t kept_at) {
    return keep(game, data_dir, snapshot::summarize(game, kept_at));
}

std::string restore(Game& game, const Found& battle) {
    ReadFailure failure;
    snapshot::Unpacked unpacked = read_kept(battle.file, snapshot::Take::state, failure);
    if (!failure.why.empty()) return failure.why;
    if (*unpacked.summary != battle.summary) return "the kept battle changed since it was offered";
    std::string error = snapshot::restore_state(unpacked.state, game, unpacked.layout);
    if (!error.empty()) return error;
    // It was kept as its loop ended.
    game.running = true;
    return {};
}

void go_on(Game& game, double wall_time) { game.game_clock.set_frame(wall_time, true); }

bool remove(const fs::path& data_dir, const Place& place) {
    std::error_code ec;
    fs::remove(kept_path(data_dir, place), ec);
    sync_folder(data_dir);
    return !taken(kept_path(data_dir, place));
}

bool abandon(Game& game, const Found& battle, const fs::path& data_dir, const Place& place) {
    bool record = battle.summary.ultra && game.keep_record(battle.summary.seconds);
    if (record && !write_file_atomically(game.filename(), game.file_text()))
        game.logger.warning("Could not write " + game.filename().string());
    remove(data_dir, place);
    return record;
}

}  // namespace kept_battle
