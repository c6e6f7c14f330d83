/*
 * Draws a key cap as a filled rounded box, then its outline, then the label.
 */
#include "ux/images.h"

#include "ux/ux.h"

namespace {
constexpr Color CAP_FILL{40, 40, 40};
constexpr Color CAP_EDGE{220, 220, 220};
}  // namespace

void KeyImage::draw(UX& ux, Vec2 position) const {
    Canvas& canvas = ux.canvas();
    RectF cap{position.x, position.y + 2, double(w), 14};
    canvas.rect(CAP_FILL, cap, 0, 3);
    canvas.rect(CAP_EDGE, cap, 1, 3);
    // A label 20 pixels wide starts (36 - 20) / 2 = 8 pixels in.
    double label_width = ux.text_size(label, 2).w;
    ux.draw_text(label, position + Vec2{(w - label_width) / 2, 2}, CAP_EDGE, std::nullopt, 2);
}
