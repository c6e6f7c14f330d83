/*
 * Turns the program's arguments into a CommandLine or the reason for refusing them, and supplies
 * the usage and version texts and the rules for the drawing scale. parse_command_line reads the
 * arguments once from left to right; each long option goes through find_long_option and, where it
 * takes a value, through take_value. The first error ends the parse, and the settings gathered so
 * far are dropped. The checks that need the desktop's size are kept apart in
 * display_options_problem, which takes a finished CommandLine.
 */
#include "command_line.h"

#include <algorithm>
#include <charconv>

namespace {

std::string size_text(WindowSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// A positive whole number written with digits only (no sign, no blank); nothing otherwise.
std::optional<int> positive_number(std::string_view text) {
    // The empty check is needed because all_of is true for an empty range. The digit check refuses
    // "-5", which from_chars alone would accept.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for int, such as 99999999999, comes back as an error and is refused. "0"
    // passes the digit check and is refused here, while leading zeros are harmless: "0800" gives
    // 800.
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

// The long options, in the order the help lists them.
enum class LongOption { help, version, window, scale, replay, check_replay };
struct LongOptionName {
    std::string_view name;
    LongOption option;
    bool takes_value;
};
// A new option that takes a value needs a case in take_value. One without a value needs its own
// branch in parse_command_line, which treats every such option other than help as version.
constexpr LongOptionName long_options[] = {
    {"help", LongOption::help, false},    {"version", LongOption::version, false},
    {"window", LongOption::window, true}, {"scale", LongOption::scale, true},
    {"replay", LongOption::replay, true}, {"check-replay", LongOption::check_replay, true},
};

// The long option named `name` or by an unambiguous beginning of its name; nullptr and the reason
// in `error` otherwise.
const LongOptionName* find_long_option(std::string_view name, std::string& error) {
    std::vector<const LongOptionName*> found;
    for (const LongOptionName& option : long_options) {
        // An exact name wins at once, even if a longer name begins with it. Otherwise the
        // beginnings are collected: "sc" finds only scale, and "check" only check-replay.
        if (option.name == name) return &option;
        if (option.name.starts_with(name)) found.push_back(&option);
    }
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        error = "unknown option '--" + std::string(name) + "'";
    } else {
        error = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
        for (const LongOptionName* option : found) error += " '--" + std::string(option->name) + "'";
    }
    return nullptr;
}

// Stores the value of a long option; the reason when the value is refused.
std::string take_value(CommandLine& line, const LongOptionName& option, const std::string& value) {
    // Messages give the full name even when the player typed a shortened one.
    const std::string named = "--" + std::string(option.name);
    switch (option.option) {
        case LongOption::window: {
            std::optional<WindowSize> size = parse_window_size(value);
            if (!size) return named + " wants WIDTHxHEIGHT in whole pixels, such as 1280x720, not '" + value + "'";
            // Either side alone is enough to refuse the size; a size equal to the minimum is
            // accepted.
            if (size->width < MIN_DRAWING_SIZE.width || size->height < MIN_DRAWING_SIZE.height)
                return named + " " + value + " is smaller than " + size_text(MIN_DRAWING_SIZE);
            line.window = size;
            return "";
        }
        case LongOption::scale: {
            std::optional<int> scale = positive_number(value);
            // The message spells out the permitted values, so it must change together with
            // MAX_SCALE, as must the help text.
            if (!scale || *scale > MAX_SCALE) return named + " wants 1, 2 or 3, not '" + value + "'";
            line.scale = scale;
            return "";
        }
        case LongOption::replay:
        case LongOption::check_replay:
            // Only an empty name, as in "--replay=", is refused here; the file itself is not
            // opened.
            if (value.empty()) return named + " wants the name of a file";
            (option.option == LongOption::replay ? line.replay : line.check_replay) = value;
            return "";
        case LongOption::help:
        case LongOption::version:
            break;
    }
    return "";
}

}  // namespace

// Splits at the first 'x', which must be lower case. "1280x720x2" leaves "720x2" for the height
// and fails on its second 'x'; "x720" fails on its empty width.
std::optional<WindowSize> parse_window_size(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    std::optional<int> width = positive_number(text.substr(0, x));
    std::optional<int> height = positive_number(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return WindowSize{*width, *height};
}

// Answers either the settings with an empty error, or no settings with the reason. An option given
// twice keeps its last value. Help does not end the parse, so "-h --scale 9" is still refused.
CommandLineParse parse_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        // An empty argument, a lone "-" or a plain word ends the options. Leaving the loop rather
        // than returning keeps the final check on the two replay options.
        if (arg.size() < 2 || arg[0] != '-') break;
        if (arg[1] != '-') {
            // Short flags, perhaps joined: "-d", "-dh".
            for (std::size_t k = 1; k < arg.size(); ++k) {
                if (arg[k] == 'd') {
                    line.debug = true;
                } else if (arg[k] == 'h') {
                    line.help = true;
                } else {
                    return {std::nullopt, "unknown option '-" + std::string(1, arg[k]) + "'"};
                }
            }
            continue;
        }
        // Only the first '=' separates, so "--replay=a=b" names the file "a=b". For "--scale=2" it
        // stands at index 7, and the name is the 5 characters from index 2.
        const std::size_t equals = arg.find('=');
        const std::string_view name =
            std::string_view(arg).substr(2, equals == std::string::npos ? arg.npos : equals - 2);
        // An empty name must stop here, since it would count as the beginning of every option.
        if (name.empty()) return {std::nullopt, "unknown option '" + arg + "'"};  // "--=..."
        std::string error;
        const LongOptionName* option = find_long_option(name, error);
        if (!option) return {std::nullopt, error};
        const std::string named = "--" + std::string(option->name);
        if (!option->takes_value) {
            // The position of the '=' is tested, not the value, so "--help=" is refused too.
            if (equals != std::string::npos) return {std::nullopt, "option '" + named + "' takes no value"};
            (option->option == LongOption::help ? line.help : line.version) = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: "--replay --debug" names a file
            // "--debug". Advancing i keeps the loop from reading the value again as an option.
            value = args[++i];
        } else {
            return {std::nullopt, "option '" + named + "' wants a value"};
        }
        error = take_value(line, *option, value);
        if (!error.empty()) return {std::nullopt, error};
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (line.replay && line.check_replay) return {std::nullopt, "--replay and --check-replay cannot be given together"};
    return {line, ""};
}

std::string usage_line() {
    return "usage: velmora [-d] [-h] [--version] [--window WIDTHxHEIGHT] [--scale N] [--replay FILE | --check-replay "
           "FILE]";
}

std::string usage_text() {
    // The sizes and scales in this text are written by hand and do not follow the constants used
    // in the checks.
    return usage_line() +
           "\n"
           "Real-time drone war on a military command terminal.\n"
           "\n"
           "  -d                      show debug records on the console (normally only warnings and errors)\n"
           "  -h, --help              print this help and exit\n"
           "      --version           print the version and exit\n"
           "      --window WIDTHxHEIGHT\n"
           "                          play in a window of that size (at least 800x600) instead of full screen\n"
           "      --scale N           draw at the screen's (or window's) size divided by N (1, 2 or 3) and show\n"
           "                          it N times as large; by default the largest N for which the screen holds\n"
           "                          N times 1920x1080, so 1 on today's screens and 2 on a 3840x2160 one\n"
           "      --replay FILE       play a recorded game again in the window (keys 1 2 4 8: speed,\n"
           "                          Pause or F9: pause, Left and Right: 30 s back and forward,\n"
           "                          Home: to the start, Escape: end)\n"
           "      --check-replay FILE\n"
           "                          play a recorded game without a window and check it; exit 0 when it\n"
           "                          plays as recorded, 1 when not\n"
           "\n"
           "In the battle, Pause or F9 pauses and goes on. Every battle is recorded in ~/.velmora/replays.\n"
           "Q then S suspends the battle: it is kept in ~/.velmora/suspended.snapshot, and C on the next\n"
           "start screen continues it. A running battle keeps a checkpoint in ~/.velmora/checkpoint.snapshot;\n"
           "after a crash or a kill the next start screen offers the interrupted battle, and C continues it\n"
           "where it stopped.\n"
           "\n"
           "A value may also follow an '=' (--scale=2). Arguments that are not options are ignored: option\n"
           "parsing stops at the first of them, or after \"--\".\n"
           "\n"
           "Exit status: 0 when the game ends normally (quit, window closed, SIGINT or SIGTERM, stopped on\n"
           "the start or the armed screen); 1 on a failure, or when --replay or --check-replay finds a game\n"
           "that plays differently, ends early or cannot be read; 2 for a refused option or value; 130 or 143\n"
           "when --replay or --check-replay is ended by SIGINT or SIGTERM.\n";
}

std::string version_text(bool on_steam) {
    return std::string("velmora ") + VELMORA_VERSION + (on_steam ? " (store edition)" : "");
}

// Goes up one step while both sides hold the next multiple of the base size. With a base of
// 1920x1080, a 3840x2160 screen gives 2, but 3840x1600 stays at 1 for its height. A screen smaller
// than the base also gets 1.
int default_scale(WindowSize screen) {
    int scale = 1;
    while (scale < MAX_SCALE && screen.width >= (scale + 1) * BASE_DRAWING_SIZE.width &&
           screen.height >= (scale + 1) * BASE_DRAWING_SIZE.height)
        ++scale;
    return scale;
}

// An empty answer means the options fit. A window exactly as large as the desktop is accepted.
std::string display_options_problem(const CommandLine& line, WindowSize desktop) {
    if (line.window && (line.window->width > desktop.width || line.window->height > desktop.height))
        return "--window " + size_text(*line.window) + " is larger than the desktop (" + size_text(desktop) + ")";
    // The scale divides the window when one is given, otherwise the whole desktop.
    const WindowSize screen = line.window.value_or(desktop);
    if (line.scale) {
        // Whole-number division rounds down: at scale 2 a width of 1601 leaves 800, and 1599
        // leaves 799. The scale must be at least 1, which the parser ensures.
        const WindowSize drawing{screen.width / *line.scale, screen.height / *line.scale};
        if (drawing.width < MIN_DRAWING_SIZE.width || drawing.height < MIN_DRAWING_SIZE.height)
            return "--scale " + std::to_string(*line.scale) + " leaves " + size_text(drawing) + " of the " +
                   (line.window ? "window" : "desktop") + "'s " + size_text(screen) + " to draw on, less than " +
                   size_text(MIN_DRAWING_SIZE);
    }
    return "";
}
