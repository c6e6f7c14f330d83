#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ux/canvas.h"

// One drawing operation as a recording canvas saw it.
struct CanvasOp {
    enum Kind { fill, line, circle, rect, text, blit } kind = fill;
    Color color;
    Vec2 a;  // line start, circle centre, text position, blit centre
    Vec2 b;  // line end
    double radius = 0;
    int width = 0;  // ring or outline width
    RectF box;      // rectangle: left, top, width, height
    int corner_radius = 0;
    std::string str;
    int font = 0;
    std::optional<Color> background;
    double angle = 0;             // blit rotation
    std::vector<CanvasOp> image;  // what the blitted image held
};

// Records every operation instead of drawing. Text is measured as monospace cells:
// 11, 9 and 7 pixels wide and 21, 18 and 15 high for fonts 0, 1 and 2.
class RecordingSurface {
public:
    std::vector<CanvasOp> ops;
    void clear() { ops.clear(); }
    // The operations of one kind.
    std::vector<CanvasOp> of(CanvasOp::Kind kind) const;
    // The texts drawn, in order.
    std::vector<std::string> texts() const;
    bool has_text(const std::string& text) const;
    // The text op of that text, or nullptr.
    const CanvasOp* find_text(const std::string& text) const;
};

class RecordingImage : public Image, public RecordingSurface {
public:
    RecordingImage(int w, int h) : size_{w, h} {}
    Size size() const override { return size_; }
    void fill(Color color) override;
    void line(Color color, Vec2 from, Vec2 to) override;
    void circle(Color color, Vec2 centre, double radius, int width) override;
    void rect(Color color, RectF r, int width, int corner_radius) override;

private:
    Size size_;
};

class RecordingCanvas : public Canvas, public RecordingSurface {
public:
    RecordingCanvas(int w = 1920, int h = 1080) : size_{w, h} {}
    Size size() const override { return size_; }
    void fill(Color color) override;
    void line(Color color, Vec2 from, Vec2 to) override;
    void circle(Color color, Vec2 centre, double radius, int width) override;
    void rect(Color color, RectF r, int width, int corner_radius) override;
    void text(std::string_view text, Vec2 pos, Color color, std::optional<Color> background, int font) override;
    Size text_size(std::string_view text, int font) override;
    std::unique_ptr<Image> new_image(int w, int h) override;
    void blit_rotated(const Image& image, double degrees, Vec2 centre) override;

private:
    Size size_;
};
