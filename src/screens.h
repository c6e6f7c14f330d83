#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services.h"
#include "snapshot/snapshot.h"
#include "ux/color.h"

class Game;
class Scene;
class Window;
class Keyboard;

// What a screen before the battle reports to the program's entry.
enum class ScreenResult {
    proceed,    // go on to the next screen or the battle
    left,       // the player opened a web page: save and end
    stopped,    // the player stopped on the armed screen: save and end
    continued,  // the player chose to continue the kept battle (C on the start screen)
};

// What the start screen tells of the battle kept by "Suspend" or of an interrupted battle's last
// checkpoint: one that C continues, or why the one that was kept could not be continued.
struct KeptBattleNote {
    std::optional<snapshot::Summary> battle;
    std::string unreadable;    // one line: why not; empty when nothing went wrong
    std::string set_aside_as;  // the name it now has in the data folder; empty when it could not move
    // The battle offered is an interrupted one.
    bool interrupted = false;
    // Why an interrupted battle's checkpoint could not be continued, and the name it was set aside as.
    std::string interrupted_unreadable;
    std::string interrupted_set_aside_as;
};

// One line of a text screen and its colour.
struct ScreenLine {
    std::string text;
    Color color = colors::white;
    friend bool operator==(const ScreenLine&, const ScreenLine&) = default;
};

// What every text screen works with: the window it draws on and whose close requests it takes,
// the shared keyboard and the clock (for the loading screen's time and the pause between passes).
struct ScreenIO {
    Window& window;
    Keyboard& keyboard;
    Clock& clock;
};

// The screens redraw continuously; each pass then rests this long so that they do not keep a
// processor core busy. Keys and timings do not depend on it.
inline constexpr double SCREEN_PASS_PAUSE = 0.01;

// Rounds to the nearest whole number, halves to the even neighbour (287.5 -> 288, 286.5 -> 286).
double round_half_even(double value);

// "Your personal record in Ultra (1 own base, 30 enemy bases): 288 sec" in light blue, or
// "... : not set" without a record or with a record of 0.
ScreenLine get_personal_record_line(std::optional<double> highest_score);

// A wall time (seconds since 1970 UTC) as the local date and time to the minute: "2026-12-16 19:45".
std::string local_date_time(std::int64_t seconds);

// The start screen's lines for the given counts, download address, edition and kept battle.
std::vector<ScreenLine> intro_lines(int enemy_bases, int own_bases, const std::optional<std::string>& update_url,
                                    std::optional<double> highest_score, bool on_steam,
                                    const KeptBattleNote& kept = {});

// The start screen: news, web links, the base counts, the Ultra game and the kept battle. Answers
// proceed (Return, U or a close request; the counts are then written to the battlefield), continued
// (C while a battle is kept) or left (H, R or N opened a web page; the battlefield keeps its counts).
// While a battle is kept, a close request leaves too: only Return or U abandon a kept battle.
ScreenResult intro_screen(ScreenIO io, Game& game, Browser& browser, const std::optional<std::string>& update_url,
                          bool on_steam, const KeptBattleNote& kept = {});

// The loading screen: growing dots for 1.6 s, or until a close request. Always proceeds.
ScreenResult loading_screen(ScreenIO io);

// The armed screen: Return or a close request proceeds, C stops.
ScreenResult loaded_screen(ScreenIO io, const Scene& scene);

// The end screen's lines, worked out from the game as it stands.
std::vector<ScreenLine> game_over_lines(const Game& game, bool on_steam);

// The end screen: the result of the battle until Return or a close request.
void game_over_screen(ScreenIO io, const Game& game, bool on_steam);

// Why a suspended battle could not be kept, and what stays of it on disk.
struct NotKept {
    std::string why;  // what the system answered: "No space left on device"
    // The time on the battlefield of the battle's last state that stays kept (its last checkpoint, or
    // the battle it was continued from), which the next start offers; none when nothing stays.
    std::optional<double> stays_at;
};

// The closing screen of a suspended battle: kept in `file` (or, when `kept` is false, not kept after
// all, and then `not_kept` says why and what stays) and how to continue it.
std::vector<ScreenLine> suspended_lines(const Game& game, const std::filesystem::path& file, bool kept, bool on_steam,
                                        const NotKept& not_kept = {});

// The closing screen of a suspended battle, until Return or a close request, as the end screen.
void suspended_screen(ScreenIO io, const Game& game, const std::filesystem::path& file, bool kept, bool on_steam,
                      const NotKept& not_kept = {});
