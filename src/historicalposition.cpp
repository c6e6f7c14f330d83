#include "historicalposition.h"

#include "ux/map_display.h"
#include "ux/screen.h"
#include "ux/ux.h"

void HistoricalPosition::draw(UX& ux, const Position& map_centre) const {
    Vec2 point = ux.screen.world_to_screen(position, map_centre.vector2());
    // Enemy trails are kept but never shown.
    if (enemy) return;
    const MapLayer* history = ux.map_display ? ux.map_display->get_layer("history") : nullptr;
    if (!history || !history->visible) return;
    Canvas& canvas = ux.canvas();
    canvas.line(get_color(), point - Vec2{2, 0}, point + Vec2{2, 0});
    canvas.line(get_color(), point - Vec2{0, 2}, point + Vec2{0, 2});
}
