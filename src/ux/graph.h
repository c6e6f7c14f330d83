#pragma once

#include <deque>
#include <string>

#include "geometry/vec2.h"

class UX;

// A bar chart of the last 60 values of one measure, framed and titled with its maximum.
class Graph {
public:
    static constexpr std::size_t MAX_LENGTH = 60;
    static constexpr int height = 80;
    static constexpr int width = 220;

    explicit Graph(std::string name) : name(std::move(name)) {}

    std::string name;
    std::deque<double> values;
    double max_value = 0;

    // Throws std::logic_error "class Graph accepts only positive values, was {value}" for a
    // negative value: a programming error.
    void add_value(double value);
    // The title the frame shows: "{name} (max: {max})".
    std::string title() const;
    void draw(UX& ux, Vec2 position) const;
};
