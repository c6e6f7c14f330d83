#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A size in pixels: of a window, of the desktop, of the picture the game draws.
struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// What the player asked for on the command line.
struct CommandLine {
    bool debug = false;                                 // -d: debug records on the console
    bool help = false;                                  // -h, --help
    bool version = false;                               // --version
    std::optional<WindowSize> window;                   // --window WIDTHxHEIGHT: a window instead of full screen
    std::optional<int> scale;                           // --scale N: draw at the screen's size divided by N
    std::optional<std::filesystem::path> replay;        // --replay FILE
    std::optional<std::filesystem::path> check_replay;  // --check-replay FILE
};

// The command line read, or the one line that says why it was refused (without the program's name).
struct CommandLineParse {
    std::optional<CommandLine> line;
    std::string error;
};

// The smallest window the game's layout fits in, and the smallest picture it draws.
inline constexpr WindowSize MIN_DRAWING_SIZE{800, 600};
// The size the game's layout was made for; larger screens draw it enlarged by default.
inline constexpr WindowSize BASE_DRAWING_SIZE{1920, 1080};
// The largest --scale.
inline constexpr int MAX_SCALE = 3;

// Reads the arguments after the program's name by the GNU conventions: short flags may be joined
// ("-dd"), a long option may be shortened as long as it stays unambiguous, and a long option's
// value follows as the next argument or after '=' ("--scale 2", "--scale=2"). Option parsing stops
// at the first argument that is not an option (it and the rest are ignored), or after "--". The
// last of a repeated option counts.
CommandLineParse parse_command_line(const std::vector<std::string>& args);

// "WIDTHxHEIGHT" as two positive whole numbers; nothing for anything else.
std::optional<WindowSize> parse_window_size(std::string_view text);

// The synopsis: one line starting "usage: velmora".
std::string usage_line();
// The whole help: the synopsis, then every option with a line or two each.
std::string usage_text();
// "velmora VERSION", with the edition where it is not the ordinary one.
std::string version_text(bool on_steam);

// The scale drawn at when the player gives none: the largest N (at most MAX_SCALE) for which the
// screen or window holds N times BASE_DRAWING_SIZE in both directions, at least 1.
int default_scale(WindowSize screen);

// Checks the display options against the desktop, known once the display is up: a window larger
// than the desktop, or a scale that leaves less than MIN_DRAWING_SIZE to draw on, is refused.
// Empty when the options fit.
std::string display_options_problem(const CommandLine& line, WindowSize desktop);
