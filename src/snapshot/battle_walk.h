#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "snapshot/state_archive.h"

class Game;
class GameClock;
class RandomSource;

// The walk over everything a battle's future depends on, in this order: the random generator's
// state, the game clock, the frame counter, budget, pause and the game's other values, the drone
// classes of the drone set, the battlefield (Scene::walk), the selected drone and swarm, the status
// bar, the frame-time graph, the interface's state (zoom, open submenu, the gallery's class, the
// waypoints dialog's loop switch, the target key's position) and the keyboard's lockout.
// The map layers and the grid switch are the player's settings and come from the player's files.
//
// A reading walk reads the layout its archive names, and brings an older one to the current layout
// by the upgrade steps once the rest is read.
//
// A reading walk needs a game with its battlefield made (and, to restore the interface, its screen
// built and its loop made, which hands it its keyboard) on which no battle has begun.
void walk_battle(StateArchive& archive, Game& game);

// The fields the walk of a battle begins with, up to the one that tells when it started: the random
// generator's state, the game clock, the frame counter, the budget, whether it runs and is paused,
// the frame rate, the path switch and the start time. The walk of a battle walks them in the game;
// the check of a kept file's summary walks them alone, from the first bytes of its state.
struct BattleHead {
    RandomSource* random;  // the generator whose state is walked; none to read the state and drop it
    GameClock& clock;
    long long& loop;
    long long& score;
    bool& running;
    bool& paused;
    double& fps;
    bool& path_definition_mode;
    std::optional<double>& start_time;
};
void walk_battle_head(StateArchive& archive, const BattleHead& head);

// The most bytes the head of a state takes.
inline constexpr std::size_t MOST_HEAD_BYTES = 66 * 1024;

// Why a summary that tells `seconds` on the battlefield was not made with the state that begins with
// `head` (in the layout `layout`), or nothing: the summary is made from the same game at the same
// moment as the state, so the seconds are to the bit what the state's clock and start time give, as
// Game::game_duration() works them out (0 before the battle has started).
std::string check_summary_seconds(std::string_view head, StateLayout layout, double seconds);
