#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "replay/replay_file.h"
#include "services.h"

class Game;
class GameLoop;
class ReplayInput;
class Window;

// A recorded battle set up again from its replay's header: the same seed, the same data files (in a
// temporary folder of its own, removed again, so the player's files are neither read nor written),
// the same start. Each step plays one recorded frame.
class ReplayedBattle {
public:
    struct Services {
        Clock& clock;
        SoundPlayer& sound;
        Logger& game_log;
        Logger& scene_log;
    };
    // Throws std::runtime_error when the temporary folder cannot be made.
    ReplayedBattle(const replay::Replay& replay, Window& window, Services services);
    ~ReplayedBattle();
    ReplayedBattle(const ReplayedBattle&) = delete;
    ReplayedBattle& operator=(const ReplayedBattle&) = delete;

    Game& game();
    GameLoop& loop();
    const ReplayInput& input() const;
    // Plays the next recorded frame, drawn or not; false when the game has ended, every recorded
    // frame has been played or the state has differed from the recording.
    bool step(bool show);
    // True once the game played to its end as recorded: the same number of frames, outcome and
    // final state.
    bool ended_as_recorded() const;

private:
    struct Parts;
    const replay::Replay& replay_;
    std::unique_ptr<Parts> parts_;
};

// Reads a replay for playing; on failure writes "velmora: cannot replay FILE: REASON" to `err`.
std::optional<replay::Replay> load_replay(const std::filesystem::path& file, std::ostream& err);

// velmora --check-replay: plays the battle without a window as fast as it goes and compares every
// state hash. Prints "replay ok: N frames, OUTCOME, F frames per second" and answers 0 when all match;
// else names the first frame that differs, or where the file ends early, and answers 1.
int check_replay(const std::filesystem::path& file, ReplayedBattle::Services services, std::ostream& out,
                 std::ostream& err);

// velmora --replay: plays the battle again in the window at 1x, 2x, 4x or 8x (keys 1, 2, 4, 8), the
// pause keys pause it, Escape ends it; a line on the map names the file and the speed. At the end the
// end screen shows the game's figures. Answers the exit status.
int play_replay(const std::filesystem::path& file, const replay::Replay& replay, Window& window,
                ReplayedBattle::Services services, bool on_steam);
