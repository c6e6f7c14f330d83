/*
 * Drawing calls on the canvas and its images do nothing, while sizes and text measurements still
 * get real answers, so layout code can run without a display. The constructor makes the canvas and
 * one input object, and the accessors lend references valid for the window's lifetime.
 */
#include "replay/headless_window.h"

#include <array>

namespace {

// An image that keeps nothing.
class NullImage : public Image {
public:
    explicit NullImage(Size size) : size_(size) {}
    Size size() const override { return size_; }
    void fill(Color) override {}
    void line(Color, Vec2, Vec2) override {}
    void circle(Color, Vec2, double, int) override {}
    void rect(Color, RectF, int, int) override {}

private:
    Size size_;
};

// The number of characters in a UTF-8 text.
int characters(std::string_view text) {
    int count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9
    // count as one character.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

class HeadlessWindow::NullCanvas : public Canvas {
public:
    explicit NullCanvas(Size size) : size_(size) {}
    Size size() const override { return size_; }
    void fill(Color) override {}
    void line(Color, Vec2, Vec2) override {}
    void circle(Color, Vec2, double, int) override {}
    void rect(Color, RectF, int, int) override {}
    void text(std::string_view, Vec2, Color, std::optional<Color>, int) override {}
    Size text_size(std::string_view text, int font) override {
        // A monospace cell of the 18, 15 and 12 point fonts.
        static constexpr std::array<Size, font_count> cell{{{11, 22}, {9, 18}, {7, 15}}};
        // A font index outside the table makes at() throw std::out_of_range; a negative one
        // becomes huge in the cast and throws too.
        const Size c = cell.at(static_cast<std::size_t>(font));
        // Four characters in font 0 measure 44 by 22; empty text measures 0 by 0.
        return {characters(text) * c.w, text.empty() ? 0 : c.h};
    }
    std::unique_ptr<Image> new_image(int w, int h) override { return std::make_unique<NullImage>(Size{w, h}); }
    void blit_rotated(const Image&, double, Vec2) override {}

private:
    Size size_;
};

class HeadlessWindow::NoInput : public KeyState, public KeyNames, public Mouse {
public:
    bool is_down(Key) const override { return false; }
    std::string name(Key) const override { return {}; }
    bool left_down() const override { return false; }
    Vec2 position() const override { return {}; }
};

HeadlessWindow::HeadlessWindow(Size size)
    : canvas_(std::make_unique<NullCanvas>(size)), input_(std::make_unique<NoInput>()) {}

// Defined here because unique_ptr needs NullCanvas and NoInput complete to delete them.
HeadlessWindow::~HeadlessWindow() = default;

Canvas& HeadlessWindow::canvas() { return *canvas_; }
const KeyState& HeadlessWindow::keys() const { return *input_; }
const KeyNames& HeadlessWindow::key_names() const { return *input_; }
const Mouse& HeadlessWindow::mouse() const { return *input_; }
