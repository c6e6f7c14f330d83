/*
 * Draws a trail point as a plus sign reaching two pixels each way from its screen point, once
 * shown() has allowed it for the point's side and the map layer.
 */
#include "historicalposition.h"

#include "ux/map_display.h"
#include "ux/screen.h"
#include "ux/ux.h"

bool HistoricalPosition::shown(const UX& ux, bool enemy) {
    // Enemy trails are kept but never shown.
    return !enemy && ux.map_display && ux.map_display->is_shown("history");
}

void HistoricalPosition::draw(UX& ux, const Position& map_centre) const {
    if (!shown(ux, enemy)) return;
    Vec2 point = ux.screen.world_to_screen(position, map_centre.vector2());
    Canvas& canvas = ux.canvas();
    canvas.line(get_color(), point - Vec2{2, 0}, point + Vec2{2, 0});
    canvas.line(get_color(), point - Vec2{0, 2}, point + Vec2{0, 2});
}
