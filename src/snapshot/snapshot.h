#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Game;

// A snapshot is the complete state of a battle between two frames: restored into a fresh game, the
// battle plays on exactly as if nothing had happened. Taking one walks the battle to bytes, which is
// quick enough for a frame; packing them (compressing and checking) is slower and may be done on
// another thread, from the bytes alone.
namespace snapshot {

// Bumped whenever the file's layout or the walk's order changes; a reader refuses any other.
inline constexpr int FORMAT_VERSION = 1;

// The most a state may hold, decompressed: a snapshot that claims more is refused unread.
inline constexpr std::uint64_t MAX_STATE = 256ull << 20;

// The battle's state as bytes (walk_battle written out). The game must have its battlefield.
std::string take(const Game& game);

// The battle's state hash: the fingerprint of what take() would give, worked out without keeping
// the bytes.
std::uint64_t state_hash(const Game& game);

// The snapshot file for a state that take() gave: the format version, then compressed, checked
// chunks holding the program's version, the battle rules' version and the state. Needs nothing
// but the bytes, so it may run on any thread.
std::string pack(std::string_view state);

// The state of a snapshot file, or why there is none: a file cut short, corrupted, of another
// format or of other battle rules than `rules_version`, each said in one line.
struct Unpacked {
    std::string state;
    std::string error;
    std::string program_version;
};
Unpacked unpack(std::string_view file, int rules_version);

// Restores a state into a game made fresh: its battlefield made on which no battle has begun, its
// screen built (for the interface's state) and its loop made (which gives it the keyboard whose
// lockout the snapshot holds). Afterwards the loop goes on with GameLoop::resume(), not begin().
// Answers why the state cannot be restored, or nothing; after a failure the game is half restored
// and must be thrown away.
std::string restore_state(std::string_view state, Game& game);

// unpack() under the program's battle rules, then restore_state().
std::string restore(std::string_view file, Game& game);

}  // namespace snapshot
