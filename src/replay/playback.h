#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "replay/replay_file.h"
#include "services.h"

class Game;
class GameLoop;
class ReplayInput;
class StopSignals;
class Window;

// How the playback of a recorded battle ended.
struct PlaybackEnd {
    // The game ended as recorded: the same frames, outcome and final state.
    bool as_recorded = false;
    // Else what happened, for standard error after "velmora: " ("replay FILE differs from the
    // recorded game at frame 75", "replay ends at frame 575 before the game's end", ...).
    std::string message;
    // The same in short, for the replay's line on the map ("differs from the recorded game at frame 75").
    std::string line;
};

// A recorded battle set up again from its replay's header: the same seed, the same data files (in a
// temporary folder of its own, removed again, so the player's files are neither read nor written),
// the same start. Each step plays one recorded frame, read from the replay as it comes. What the
// battle logs is logged with its control characters escaped, as its data files came from the replay.
class ReplayedBattle {
public:
    struct Services {
        Clock& clock;
        SoundPlayer& sound;
        Logger& game_log;
        Logger& scene_log;
    };
    // A continued battle whose snapshot does not restore.
    struct NotRestored : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // A battle that goes on from a snapshot of it taken after its first `frames` frames, in place of
    // its start; the reader must stand after those frames before the next step.
    struct Resumed {
        std::string_view state;  // as snapshot::take() gave it
        long long frames = 0;
    };
    // Throws NotRestored, or std::runtime_error when the temporary folder cannot be made.
    ReplayedBattle(replay::Reader& reader, Window& window, Services services);
    ReplayedBattle(replay::Reader& reader, Window& window, Services services, const Resumed& from);
    ~ReplayedBattle();
    ReplayedBattle(const ReplayedBattle&) = delete;
    ReplayedBattle& operator=(const ReplayedBattle&) = delete;

    Game& game();
    GameLoop& loop();
    const ReplayInput& input() const;
    ReplayInput& input();
    // The recorded frame that the next step plays, if any.
    const replay::Frame* upcoming();
    // Plays the next recorded frame, drawn or not; false when the game has ended, every recorded
    // frame has been played or the state has differed from the recording.
    bool step(bool show);
    // Once step() has answered false: whether the game ended as recorded, or what went otherwise.
    // `file` names the replay in the message, as printable() shows it.
    PlaybackEnd end(const std::string& file);

private:
    struct Parts;
    replay::Reader& reader_;
    std::unique_ptr<Parts> parts_;
};

// Text from a replay or the command line as a terminal may show it: control characters (C0, DEL and
// C1) and bytes that are no UTF-8 written as \xNN, so that no file can move the cursor, clear the
// screen or retitle the terminal.
std::string printable(std::string_view text);

// Opens a replay for playing; on failure writes "velmora: cannot replay FILE: REASON" to `err`.
std::unique_ptr<replay::Reader> open_replay(const std::filesystem::path& file, std::ostream& err);

// velmora --check-replay: plays the battle without a window as fast as it goes and compares every state
// hash. Prints "replay ok: N frames, OUTCOME, F frames per second" and answers 0 when all match;
// else says what went otherwise (the first frame that differs, where the file ends early or is
// damaged) and answers 1. With `stop`, a SIGINT or SIGTERM ends it between two frames: it says so
// and answers 128 + the signal's number.
int check_replay(const std::filesystem::path& file, ReplayedBattle::Services services, std::ostream& out,
                 std::ostream& err, StopSignals* stop = nullptr);

// velmora --replay: plays the battle again in the window at the pace it was recorded at, 1x, 2x, 4x or
// 8x (keys 1, 2, 4, 8); the pause keys pause it, Escape ends it (0). Left and Right jump 30 s of battle
// back and forward, Home to the start (see ReplaySeeker); a jump forward that reaches the end pauses
// at the frame before the game's ending. A line on the map names the keys, tells the speed and
// the battle's time against the replay's length ("12:40 / 3:02:15"). A game that ends as recorded
// shows the end screen with the game's figures (0). A playback that stops early (a difference, a file
// cut short or damaged) says why on its line and on `err`, and stands until Escape, Return or a close
// request (1), or a jump back. With `stop`, a SIGINT or SIGTERM ends it like a close request, and it
// answers 128 + the signal's number.
int play_replay(const std::filesystem::path& file, replay::Reader& reader, Window& window,
                ReplayedBattle::Services services, bool on_steam, std::ostream& err, StopSignals* stop = nullptr);
