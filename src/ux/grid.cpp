#include "ux/grid.h"

#include "game.h"
#include "scene/scene.h"
#include "settings.h"
#include "ux/screen.h"
#include "ux/ux.h"

int Grid::size() const { return game.scene ? static_cast<int>(Scene::radius) : 100; }

namespace {
// Whether a one-pixel line between the two points can touch the display at all. Only lines that
// lie wholly beyond one edge are left out, so the picture stays the same.
bool may_show(Vec2 a, Vec2 b, Size s) {
    constexpr double margin = 2;
    if (a.x < -margin && b.x < -margin) return false;
    if (a.y < -margin && b.y < -margin) return false;
    if (a.x > s.w + margin && b.x > s.w + margin) return false;
    if (a.y > s.h + margin && b.y > s.h + margin) return false;
    return true;
}
}  // namespace

void Grid::draw(UX& ux) const {
    if (!visible) return;
    const Screen& screen = ux.screen;
    Canvas& canvas = ux.canvas();
    const Size display = canvas.size();
    const int n = size();
    const double extent = n;
    const double first = -n / 2.0;
    // Metres from the centre of the map panel, not from the map centre: the grid follows the zoom
    // but not the scrolling.
    for (int i = 0; i < n; ++i) {
        double x = first + step * i;
        Vec2 a = screen.translate_position_to_screen({x, -extent});
        Vec2 b = screen.translate_position_to_screen({x, extent});
        if (may_show(a, b, display)) canvas.line(settings::GRID_COLOR, a, b);
    }
    for (int j = 0; j < n; ++j) {
        double y = first + step * j;
        Vec2 a = screen.translate_position_to_screen({-extent, y});
        Vec2 b = screen.translate_position_to_screen({extent, y});
        if (may_show(a, b, display)) canvas.line(settings::GRID_COLOR, a, b);
    }
}
