#include "ux/graph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "io/json_file.h"
#include "ux/groups.h"
#include "ux/ux.h"

void Graph::add_value(double value) {
    if (value < 0) throw std::logic_error("class Graph accepts only positive values, was " + format_double(value));
    values.push_back(value);
    if (values.size() > MAX_LENGTH) values.pop_front();
    max_value = *std::max_element(values.begin(), values.end());
}

std::string Graph::title() const {
    // Before the first value the maximum is still the whole number 0.
    return name + " (max: " + (values.empty() ? std::string("0") : format_double(max_value)) + ")";
}

void Graph::draw(UX& ux, Vec2 position) const {
    // With every value 0 no bar can be scaled, and none would show: only the frame is drawn.
    if (max_value > 0) {
        const double factor = max_value / height;
        const double column_width = double(width) / double(MAX_LENGTH + 1);
        double x = position.x;
        for (double value : values) {
            // The largest value fills the full height, whatever the rounding of the factor.
            double column_height = value >= max_value ? height : std::trunc(value / factor);
            if (column_height > 0)
                ux.canvas().rect(settings::GRAPH_COLOR, {std::trunc(x), position.y + height - column_height,
                                                         std::trunc(column_width) + 1, column_height});
            x += column_width;
        }
    }
    Frame(title()).draw(ux, position, width, height);
}
