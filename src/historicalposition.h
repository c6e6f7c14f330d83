#pragma once

#include "geometry/position.h"
#include "ux/color.h"

class UX;
class MapDisplay;

// One point of a drone's trail: a copy of where the drone was.
class HistoricalPosition {
public:
    HistoricalPosition(const Position& position, bool enemy) : position(position.vector2()), enemy(enemy) {}

    Vec2 position;
    bool enemy;

    Color get_color() const { return enemy ? Color{255, 100, 100} : Color{100, 100, 255}; }
    // Whether a point of this side shows on the map: own points only, and only while the "history"
    // layer is shown.
    static bool shown(const UX& ux, bool enemy);
    // A small plus sign, where shown().
    void draw(UX& ux, const Position& map_centre) const;
};
