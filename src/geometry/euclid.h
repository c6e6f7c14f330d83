#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/position.h"
#include "helpers.h"
#include "mixins.h"

// The root of everything that has a place in the world. Knows its position, its default map
// layer, the text lines the map shows beside it and its symbol.
class EuclideanObject : public Colored {
public:
    virtual Position& position() = 0;
    const Position& position() const { return const_cast<EuclideanObject*>(this)->position(); }
    double distance_to(const EuclideanObject& other) const { return position() - other.position(); }

    virtual std::string_view map_layer() const { return "objects"; }
    // The lines the map shows beside the object: here the position's text form.
    virtual std::vector<std::string> get_texts() const { return {position().text()}; }
    // Appends the object's symbol: a 10-pixel dot and, with a heading, a 20-pixel heading stroke.
    virtual void get_drawing_functions(double scale, DrawEntries& out) const;
};
