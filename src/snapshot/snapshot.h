#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "snapshot/state_archive.h"

class Game;

// A snapshot is the complete state of a battle between two frames: restored into a fresh game, the
// battle plays on exactly as if nothing had happened. Taking one walks the battle to bytes, which is
// quick enough for a frame; packing them (compressing and checking) is slower and may be done on
// another thread, from the bytes alone.
namespace snapshot {

// Bumped whenever the file's layout changes (the state's own layout has versions of its own,
// StateLayout); a reader refuses a format newer than this one or older than the oldest it still
// reads. Format 1 had no summary chunk; format 2's summary had no link to a replay; formats 1 to 3
// did not name the state's layout, which is the first one in them.
inline constexpr int FORMAT_VERSION = 4;
inline constexpr int OLDEST_FORMAT_VERSION = 1;

// The oldest battle rules (BATTLE_RULES_VERSION) under which a kept battle was kept and still goes
// on, under this program's rules. Raised only when a kept battle of older rules can no longer go on.
inline constexpr int OLDEST_KEPT_RULES_VERSION = 3;

// The most a state may hold, decompressed: a snapshot that claims more is refused unread. A drone
// with a full trail takes about 1.7 KB, so this holds some 150,000 of them: an Ultra game leaves
// about 2,700 an hour, 64,000 after a day, so a battle of two days and more can still be kept and
// continued.
inline constexpr std::uint64_t MAX_STATE = 256ull << 20;

// The most state a kept battle may hold after `seconds` on the battlefield against `enemy_bases`
// enemy bases, the drones coming as fast as the launch rules let them, each with its trail full;
// never more than MAX_STATE. A file whose summary tells a battle that cannot hold its state is
// refused before its state is inflated.
std::uint64_t most_state(double seconds, int enemy_bases);

// The battle's state as bytes (walk_battle written out). The game must have its battlefield.
std::string take(const Game& game);
// The same, written into `room`'s memory (its bytes are dropped): a caller that takes one snapshot
// after another hands the last one's room back and the frame pays for no fresh memory.
std::string take(const Game& game, std::string room);

// The battle's state hash: the fingerprint of what take() would give, worked out without keeping
// the bytes.
std::uint64_t state_hash(const Game& game);

// What the start screen tells of a kept battle without restoring it: its kind, its base counts, its
// time on the battlefield and when it was kept. A checkpoint also names the replay that was being
// recorded and how many of its frames the battle had played, so that the frames after those can be
// played again into the restored battle.
struct Summary {
    bool ultra = false;
    int enemy_bases = 1;
    int own_bases = 1;
    double seconds = 0;        // on the battlefield
    std::int64_t kept_at = 0;  // wall time, seconds since 1970-01-01 00:00 UTC
    std::string replay;        // a file name in the replays folder; empty when none is linked
    long long replay_frames = 0;
    friend bool operator==(const Summary&, const Summary&) = default;
};

// The most bases a summary may count (as scene.json allows), the longest time it may tell, the
// longest replay name it may link and the most frames it may count.
inline constexpr int MOST_SUMMARY_BASES = 1000;
inline constexpr double MOST_SUMMARY_SECONDS = 1e9;
inline constexpr std::size_t MOST_REPLAY_NAME = 128;
inline constexpr long long MOST_REPLAY_FRAMES = 1LL << 40;

// A replay name a summary may link: a plain file name in the replays folder, at most
// MOST_REPLAY_NAME bytes of letters, digits, '-', '_' and '.', ending in ".replay", not hidden.
bool is_linkable_replay_name(std::string_view name);

// The summary of a begun battle, kept at `kept_at`.
Summary summarize(const Game& game, std::int64_t kept_at);

// The snapshot file for a state that take() gave: the format version, then compressed, checked
// chunks holding the program's version, the battle rules' version, the summary when there is one and
// the state. Needs nothing but the bytes, so it may run on any thread.
std::string pack(std::string_view state, const std::optional<Summary>& summary = std::nullopt);

// The state of a snapshot file, or why there is none: a file cut short, corrupted, of another
// format or of battle rules it is not read under, each said in one line. The versions are the ones
// the file was kept with: a message that shows the program's version shows it through
// printable_text() (io/printable_text.h), as it is any text a file may hold.
struct Unpacked {
    std::string state;
    std::string error;
    std::string program_version;
    int rules_version = 0;
    StateLayout layout = CURRENT_LAYOUT;  // the state's: restore_state() reads it so
    std::optional<Summary> summary;       // none in a file packed without one
};

// What unpack() hands back of a sound file: its state, or nothing of it (the start screen needs
// only to know that the file is sound and its summary; the state is read again when the battle goes
// on). Either way the whole file is checked, and at most one copy of the state is held meanwhile.
enum class Take { state, check_only };

// A snapshot of the battle rules `rules_version` alone, as a replay holds one: a replay is an exact
// record of its own rules, and so is the battle it continues.
Unpacked unpack(std::string_view file, int rules_version, Take take = Take::state);

// A kept battle (suspended.snapshot, checkpoint.snapshot): kept under any battle rules from
// OLDEST_KEPT_RULES_VERSION to this program's, it goes on under this program's. One kept by a newer
// program is refused and says by which.
Unpacked unpack_kept(std::string_view file, Take take = Take::state);

// Restores a state of the layout `layout` into a game made fresh: its battlefield made on which no
// battle has begun, its screen built (for the interface's state) and its loop made (which gives it
// the keyboard whose lockout the snapshot holds). A state of an older layout is brought to this
// program's by the upgrade steps. Afterwards the loop goes on with GameLoop::resume(), not begin().
// Answers why the state cannot be restored, or nothing; after a failure the game is half restored
// and must be thrown away.
std::string restore_state(std::string_view state, Game& game, StateLayout layout = CURRENT_LAYOUT);

// unpack() under the program's battle rules, then restore_state(): a replay's snapshot.
std::string restore(std::string_view file, Game& game);

// unpack_kept(), then restore_state(): a kept battle.
std::string restore_kept(std::string_view file, Game& game);

}  // namespace snapshot
