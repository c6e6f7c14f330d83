#pragma once

#include <optional>

#include "ux/color.h"

// The colour holder every positioned object inherits: a fixed colour, or one worked out by an
// override of get_color() (drones compute theirs).
class Colored {
public:
    virtual ~Colored() = default;
    virtual std::optional<Color> get_color() const { return color; }

protected:
    std::optional<Color> color;
};
