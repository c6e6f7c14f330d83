/*
 * Works out where the drawn picture sits in the window and converts points between the two.
 * choose_display_layout fills in the sizes and the offset, and both conversions rely on them.
 */
#include "display_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// The drawing's pixel under the window's pixel `pixel` along one direction, the one whose
// enlargement covers the window pixel's centre (as the enlargement picks it), kept on the drawing.
int to_drawing_axis(int pixel, int offset, int drawn, int shown) {
    const long long from_edge = pixel - offset;
    if (from_edge < 0) return 0;
    // Doubling keeps the half-pixel centre in whole numbers: with 960 drawn and 1920 shown, pixel
    // 3 gives 7 * 960 / 3840, so 1. The min holds pixels past the far edge.
    return int(std::min<long long>((2 * from_edge + 1) * drawn / (2LL * shown), drawn - 1));
}

}  // namespace

Vec2 DisplayLayout::to_drawing(int x, int y) const {
    return {double(to_drawing_axis(x, offset.width, drawing.width, shown.width)),
            double(to_drawing_axis(y, offset.height, drawing.height, shown.height))};
}

Vec2 DisplayLayout::to_window(Vec2 p) const {
    return {offset.width + p.x * shown.width / drawing.width, offset.height + p.y * shown.height / drawing.height};
}

DisplayLayout choose_display_layout(WindowSize window, int scale, std::optional<WindowSize> drawing) {
    DisplayLayout layout;
    layout.window = window;
    if (drawing) {
        layout.drawing = *drawing;
        // The tighter direction sets the factor, so the picture fits in both.
        const double k = std::min(double(window.width) / drawing->width, double(window.height) / drawing->height);
        layout.shown = {std::clamp(int(std::lround(drawing->width * k)), 1, window.width),
                        std::clamp(int(std::lround(drawing->height * k)), 1, window.height)};
    } else {
        if (scale <= 0) scale = default_scale(window);
        layout.drawing = {std::max(1, window.width / scale), std::max(1, window.height / scale)};
        // Multiplied back from the rounded-down drawing: a width of 1367 at scale 2 draws 683 and
        // shows 1366.
        layout.shown = {layout.drawing.width * scale, layout.drawing.height * scale};
    }
    layout.offset = {(window.width - layout.shown.width) / 2, (window.height - layout.shown.height) / 2};
    return layout;
}
