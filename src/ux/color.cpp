/*
 * Turns a colour name into its constant by scanning a small fixed table from top to bottom.
 */
#include "ux/color.h"

#include <stdexcept>
#include <string>

Color Color::named(std::string_view name) {
    struct Entry {
        std::string_view name;
        Color color;
    };
    static constexpr Entry table[] = {
        {"black", colors::black},
        {"white", colors::white},
        {"red", colors::red},
        {"green", colors::green},
        {"blue", colors::blue},
        {"yellow", colors::yellow},
        {"lightblue", colors::lightblue},
        {"lightgreen", colors::lightgreen},
        {"lightyellow", colors::lightyellow},
        {"darkred", colors::darkred},
        {"darkgreen", colors::darkgreen},
    };
    // The match is exact, so "Red" finds nothing; `transparent` has a constant but no row here, so
    // its name throws as well.
    for (const auto& e : table)
        if (e.name == name) return e.color;
    throw std::invalid_argument("unknown colour name " + std::string(name));
}
