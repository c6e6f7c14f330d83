#pragma once

#include <string>

#include "geometry/vec2.h"

class UX;

// The key cap drawn in front of a menu item: a small rounded box with the key's label centred.
class KeyImage {
public:
    static constexpr int w = 36;
    // Where the label of an item starts after its cap.
    static constexpr int w_margin = w + 4;

    explicit KeyImage(std::string label) : label(std::move(label)) {}

    std::string label;

    void draw(UX& ux, Vec2 position) const;
};
