#pragma once

#include <cstdint>
#include <string_view>

// An RGBA colour. The game names colours after the X11 colour table ("lightblue", "darkred", ...)
// or gives RGB triples; both end up here.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend bool operator==(Color, Color) = default;

    // The X11 colour of that name. Throws std::invalid_argument for a name the game never uses.
    static Color named(std::string_view name);
};

namespace colors {
inline constexpr Color black{0, 0, 0};
inline constexpr Color white{255, 255, 255};
inline constexpr Color red{255, 0, 0};
inline constexpr Color green{0, 255, 0};
inline constexpr Color blue{0, 0, 255};
inline constexpr Color yellow{255, 255, 0};
inline constexpr Color lightblue{173, 216, 230};
inline constexpr Color lightgreen{144, 238, 144};
inline constexpr Color lightyellow{255, 255, 224};
inline constexpr Color darkred{139, 0, 0};
inline constexpr Color darkgreen{0, 100, 0};
inline constexpr Color transparent{0, 0, 0, 0};
}  // namespace colors
