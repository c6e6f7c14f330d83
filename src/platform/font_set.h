#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "platform/sdl_handles.h"
#include "services.h"

// The three menu fonts, monospace at 18, 15 and 12 points, all from one font file; or no font at
// all when none of the candidate files opens (text then draws nothing).
class FontSet {
public:
    static constexpr std::array<int, 3> point_sizes{18, 15, 12};

    FontSet() = default;
    // Opens the first candidate that is a readable monospaced font with the arrows and the degree
    // sign.
    static FontSet open_first(const std::vector<std::filesystem::path>& candidates, Logger& log);

    bool empty() const { return !fonts_[0]; }
    // The font of that index, or nullptr when there is none.
    TTF_Font* font(int index) const;
    const std::filesystem::path& file() const { return file_; }

private:
    std::array<TtfFontPtr, 3> fonts_;
    std::filesystem::path file_;
};

// Where to look for the menu font, in order: the system's monospace family (fontconfig), then the
// system's copy of DejaVu Sans Mono in a build for a system that has one (VELMORA_SYSTEM_FONT, the
// Debian package), then the copy shipped in the game's data folder.
std::vector<std::filesystem::path> default_font_candidates();

// The file fontconfig picks for the "monospace" family, else an empty path.
std::filesystem::path find_system_monospace_font();
