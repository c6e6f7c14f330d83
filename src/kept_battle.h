#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "snapshot/snapshot.h"

class Game;

// The battle that "Suspend" in the quit submenu keeps in the data folder, from its writing to its
// end: continued in a later run, abandoned by a new battle, or set aside when it cannot be read. The
// last checkpoint of a battle that was interrupted is kept and offered the same way.
namespace kept_battle {

// The kept battle, waiting to be continued.
inline constexpr std::string_view FILE_NAME = "suspended.snapshot";
// Where earlier versions moved the kept battle as a battle went on from it. A kill before the continued
// battle's first checkpoint left it there alone; tidy_continued() brings it back or removes it.
inline constexpr std::string_view CONTINUED_NAME = "suspended.continued.snapshot";
// A kept battle that could not be read or restored, set aside; later ones are numbered
// (suspended.unreadable.2.snapshot, ...) so that none replaces an earlier one.
inline constexpr std::string_view UNREADABLE_STEM = "suspended.unreadable";

// Where a battle is kept: its file in the data folder, the name earlier versions gave it once a battle
// went on from it, and the stem of the names it is set aside under when it cannot be read.
struct Place {
    std::string_view file;
    std::string_view continued;
    std::string_view unreadable_stem;
    // How the start screen and the log call it: "suspended", "interrupted".
    std::string_view called;
};

// The battle kept by "Suspend".
inline constexpr Place SUSPENDED{FILE_NAME, CONTINUED_NAME, UNREADABLE_STEM, "suspended"};

// The last checkpoint of the running battle, kept up to date while it runs and removed when it ends:
// found at a start, it is a battle that was interrupted (a kill, a crash, a power cut).
inline constexpr std::string_view CHECKPOINT_NAME = "checkpoint.snapshot";
inline constexpr Place INTERRUPTED{CHECKPOINT_NAME, "checkpoint.continued.snapshot", "checkpoint.unreadable",
                                   "interrupted"};

// A kept battle that reads: its summary for the start screen, the battle rules and the program it
// was kept with, and the file to restore it from. Its state is read again when it is restored, so that
// a battle that is not continued costs no memory.
struct Found {
    snapshot::Summary summary;
    int rules_version = 0;
    std::string program_version;  // as the file tells it: shown through printable_text()
    std::filesystem::path file;
};

// What the data folder holds: a battle to continue, or nothing, or one that could not be read (then
// `error` says why in one line and `set_aside` is the file it now lies in, or empty if it could not
// be moved).
struct Lookup {
    std::optional<Found> battle;
    std::string error;
    std::filesystem::path set_aside;
};

// Reads the kept battle, if there is one: kept under the battle rules of this program or of an
// earlier one, it goes on under this program's. One that cannot be read (cut, corrupted, kept by a
// newer program, without a summary, too big) is set aside at once; one the player may not read (its permissions) is
// no damage: it stays where it is, and `error` says so.
Lookup find(const std::filesystem::path& data_dir, const Place& place = SUSPENDED);

// Before the kept battles are looked for: a battle left under the name earlier versions gave it as it
// went on (a kill before the continued battle's first checkpoint) goes back to its place when that is
// empty, so that it is offered again, and is removed when a later state of it stands there.
void tidy_continued(const std::filesystem::path& data_dir);

// Moves the kept battle out of its place under a name that says it could not be read, never over an
// earlier one. The new path, or empty when it could not be moved.
std::filesystem::path set_aside_unreadable(const std::filesystem::path& data_dir, const Place& place = SUSPENDED);

// Writes the battle, stopped between two frames, to the kept battle's place (a temporary file, then a
// rename), with its summary (snapshot::summarize at the time it is kept, and the replay it was being
// recorded in). False when it cannot be written, and then `why` says what the system answered.
bool keep(const Game& game, const std::filesystem::path& data_dir, const snapshot::Summary& summary,
          std::string* why = nullptr);
// The same, with the summary of the battle as it stands, kept at `kept_at` (seconds since 1970 UTC).
bool keep(const Game& game, const std::filesystem::path& data_dir, std::int64_t kept_at);

// Restores the kept battle into a game made fresh (battlefield, screen, no loop yet) and lets it run
// again, reading its file once more. Why it cannot be restored, or empty; after a failure the game
// must be thrown away.
std::string restore(Game& game, const Found& battle);

// The restored battle goes on at this wall time: the time since its last frame, however long and
// on whatever clock the run that kept it had, counts as paused, so that its clock and its time on
// the battlefield go on from where they stood. Then GameLoop::resume().
void go_on(Game& game, double wall_time);

// Removes the kept battle from its place, durably (the folder is synced): a battle continued from it
// has a newer state on disk, or has ended. False when it could not be removed.
bool remove(const std::filesystem::path& data_dir, const Place& place = SUSPENDED);

// A new battle begins while a battle is kept: the kept one ends as abandoned. An Ultra battle counts
// for the personal record with its time on the battlefield, and game.json is written at once when
// it sets the record, before the kept battle is removed. True when it set the record.
bool abandon(Game& game, const Found& battle, const std::filesystem::path& data_dir, const Place& place = SUSPENDED);

}  // namespace kept_battle
