#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "geometry/vec2.h"
#include "ux/color.h"

// An axis-parallel rectangle in pixels: left, top, width, height.
struct RectF {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    friend bool operator==(const RectF&, const RectF&) = default;
};

struct Size {
    int w = 0;
    int h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Something to draw shapes on: the display, or an off-screen image. Coordinates are pixels, x to
// the right and y downward, and may be fractional; every line is one pixel wide.
class Surface {
public:
    virtual ~Surface() = default;
    virtual Size size() const = 0;
    virtual void fill(Color color) = 0;
    virtual void line(Color color, Vec2 from, Vec2 to) = 0;
    // width 0: a filled disc; width w > 0: a ring w pixels thick lying inside the radius.
    virtual void circle(Color color, Vec2 centre, double radius, int width) = 0;
    // width 0: filled; w > 0: an outline w pixels thick inside the rectangle. A corner radius
    // rounds all four corners.
    virtual void rect(Color color, RectF r, int width = 0, int corner_radius = 0) = 0;
};

// An off-screen image with a transparency channel.
class Image : public Surface {};

// The display: shapes, text in the three menu fonts, and images copied onto it.
class Canvas : public Surface {
public:
    // Font 0: monospace 18 pt, 1: 15 pt, 2: 12 pt.
    static constexpr int font_count = 3;
    // One antialiased line of text with its top-left corner at `pos`; transparent around the
    // glyphs unless a background fills the whole box. An empty text draws nothing.
    virtual void text(std::string_view text, Vec2 pos, Color color, std::optional<Color> background, int font) = 0;
    // Width and height of the image the text would give.
    virtual Size text_size(std::string_view text, int font) = 0;
    virtual std::unique_ptr<Image> new_image(int w, int h) = 0;
    // Copies the image turned counter-clockwise by `degrees` (grown to the bounding box of the
    // turned content, new corners transparent) with its centre on `centre`.
    virtual void blit_rotated(const Image& image, double degrees, Vec2 centre) = 0;
};
