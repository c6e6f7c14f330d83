/*
 * Turns drawing calls into a list of operations in call order, which a test searches instead of
 * looking at pixels. Images and the canvas share the same helpers, so a shape is recorded alike on
 * either, while text and blits are recorded by the canvas alone.
 */
#include "support/recording_canvas.h"

namespace {

// Counts code points, not bytes: a byte of the form 10xxxxxx continues a character and is skipped,
// so the two bytes C3 A9 count as 1.
int utf8_length(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Fields not passed keep their defaults; the callers fill in what else their kind needs.
CanvasOp make_op(CanvasOp::Kind kind, Color color, Vec2 a = {}, Vec2 b = {}) {
    CanvasOp op;
    op.kind = kind;
    op.color = color;
    op.a = a;
    op.b = b;
    return op;
}

void record_fill(std::vector<CanvasOp>& ops, Color color) { ops.push_back(make_op(CanvasOp::fill, color)); }
void record_line(std::vector<CanvasOp>& ops, Color color, Vec2 from, Vec2 to) {
    ops.push_back(make_op(CanvasOp::line, color, from, to));
}
void record_circle(std::vector<CanvasOp>& ops, Color color, Vec2 c, double radius, int width) {
    CanvasOp op = make_op(CanvasOp::circle, color, c);
    op.radius = radius;
    op.width = width;
    ops.push_back(op);
}
void record_rect(std::vector<CanvasOp>& ops, Color color, RectF r, int width, int corner) {
    // The top left corner goes into `a` as well as `box`, so a rectangle's position can be read
    // like that of the other shapes.
    CanvasOp op = make_op(CanvasOp::rect, color, {r.x, r.y});
    op.box = r;
    op.width = width;
    op.corner_radius = corner;
    ops.push_back(op);
}

}  // namespace

std::vector<CanvasOp> RecordingSurface::of(CanvasOp::Kind kind) const {
    std::vector<CanvasOp> out;
    for (const auto& op : ops)
        if (op.kind == kind) out.push_back(op);
    return out;
}

std::vector<std::string> RecordingSurface::texts() const {
    std::vector<std::string> out;
    for (const auto& op : ops)
        if (op.kind == CanvasOp::text) out.push_back(op.str);
    return out;
}

bool RecordingSurface::has_text(const std::string& text) const { return find_text(text) != nullptr; }

// Matches the whole string, not a part of it, and answers the first match. The pointer leads into
// `ops`, so it holds only until the next operation is recorded or the list is cleared.
const CanvasOp* RecordingSurface::find_text(const std::string& text) const {
    for (const auto& op : ops)
        if (op.kind == CanvasOp::text && op.str == text) return &op;
    return nullptr;
}

void RecordingImage::fill(Color color) { record_fill(ops, color); }
void RecordingImage::line(Color color, Vec2 from, Vec2 to) { record_line(ops, color, from, to); }
void RecordingImage::circle(Color color, Vec2 c, double radius, int width) {
    record_circle(ops, color, c, radius, width);
}
void RecordingImage::rect(Color color, RectF r, int width, int corner) { record_rect(ops, color, r, width, corner); }

void RecordingCanvas::fill(Color color) { record_fill(ops, color); }
void RecordingCanvas::line(Color color, Vec2 from, Vec2 to) { record_line(ops, color, from, to); }
void RecordingCanvas::circle(Color color, Vec2 c, double radius, int width) {
    record_circle(ops, color, c, radius, width);
}
void RecordingCanvas::rect(Color color, RectF r, int width, int corner) { record_rect(ops, color, r, width, corner); }

void RecordingCanvas::text(std::string_view text, Vec2 pos, Color color, std::optional<Color> background, int font) {
    // Empty text leaves no operation, so it adds no blank entry to texts().
    if (text.empty()) return;
    CanvasOp op = make_op(CanvasOp::text, color, pos);
    op.str = std::string(text);
    op.font = font;
    op.background = background;
    ops.push_back(op);
}

Size RecordingCanvas::text_size(std::string_view text, int font) {
    // `font` indexes both tables and must be 0, 1 or 2. Five characters in font 1 measure 45 by
    // 18.
    static const int widths[] = {11, 9, 7};
    static const int heights[] = {21, 18, 15};
    return {utf8_length(text) * widths[font], heights[font]};
}

std::unique_ptr<Image> RecordingCanvas::new_image(int w, int h) { return std::make_unique<RecordingImage>(w, h); }

void RecordingCanvas::blit_rotated(const Image& image, double degrees, Vec2 centre) {
    CanvasOp op = make_op(CanvasOp::blit, {}, centre);
    op.angle = degrees;
    // Copies the image's operations as they are now, so drawing on it later does not alter this
    // blit. An image of another class leaves the list empty, but the blit still counts.
    if (auto* rec = dynamic_cast<const RecordingImage*>(&image)) op.image = rec->ops;
    ops.push_back(op);
}
