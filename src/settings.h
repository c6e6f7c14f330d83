/*
 * Gathers the constants that other code shares, all fixed at compile time. The version and the web
 * addresses come from macros that must be defined before this header is read, each as a string
 * literal.
 */
#pragma once

#include <string_view>

#include "ux/color.h"

// The program-wide constants: names, addresses, widths and colours.
namespace settings {
inline constexpr std::string_view version = VELMORA_VERSION;
// Neighbouring literals are joined by the compiler, which is why the macro must be a literal and
// not a variable.
inline constexpr std::string_view PROGRAM_NAME = "velmora " VELMORA_VERSION;
inline constexpr std::string_view DATA_DIRNAME = ".velmora";  // inside the home directory
inline constexpr std::string_view LOG_DIRNAME_BASE = "logs";
inline constexpr std::string_view DRONES_DIRNAME = "drones";
inline constexpr std::string_view UNIQID_FILE = "uniqid.txt";
// The path brings its own slash, so the host macro should end without one.
inline constexpr std::string_view API_NEW_VERSION_URL = VELMORA_UPDATE_HOST "/api.php?what=update&lang=en_US";
inline constexpr std::string_view HOMEPAGE_URL = VELMORA_HOMEPAGE_URL;
inline constexpr std::string_view STEAM_URL = VELMORA_STEAM_URL;
inline constexpr std::string_view REDDIT_URL = VELMORA_REDDIT_URL;

// Widths are whole numbers and colours are red, green and blue parts.
inline constexpr int CONTROL_GROUP_WIDTH = 220;
inline constexpr int NARROW_CONTROL_GROUP_WIDTH = 85;
inline constexpr int KB_SWITCH_WIDTH = 100;
inline constexpr Color UX_TEXT_COLOR{200, 200, 170};
inline constexpr Color GRAPH_COLOR{100, 100, 85};
inline constexpr Color GRID_COLOR{30, 30, 30};
inline constexpr Color FRAME_COLOR{23, 25, 19};
inline constexpr Color TITLE_TEXT_COLOR{78, 76, 58};
inline constexpr Color FRAME_TEXT_COLOR{220, 220, 220};

// The news of this version, one item per line, shown on the start screen.
inline constexpr std::string_view new_version_texts[] = {
    "- Multiple home bases",           "- Drone gallery",
    "- Create own drone classes",      "- 'Ultra' game",
    "- Signed executable for Windows", "- Trivia: quit key needs confirmation",
};
}  // namespace settings
