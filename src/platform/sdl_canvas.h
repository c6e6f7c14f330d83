#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/font_set.h"
#include "platform/sdl_handles.h"
#include "services.h"
#include "ux/canvas.h"

// What a canvas was asked to draw since its counts were last reset.
struct DrawCounts {
    long texts = 0;           // texts asked for (an empty one is no text)
    long texts_outside = 0;   // of them, wholly outside the output
    long text_renders = 0;    // texts rendered by SDL_ttf, the others came from the cache
    long shapes = 0;          // lines, circles and rectangles
    long shapes_outside = 0;  // of them, wholly outside the output
    long images = 0;          // images copied
};

// The display's canvas on an SDL renderer: the window's, or an off-screen surface of its own
// (pixel for pixel the same as the window's software renderer, and it needs no display).
class SdlCanvas : public Canvas {
public:
    // Draws with a renderer owned by someone else (the window), which must outlive the canvas.
    SdlCanvas(SDL_Renderer* renderer, FontSet fonts, Logger& log);
    // Draws on an off-screen w x h surface of its own.
    SdlCanvas(int w, int h, FontSet fonts, Logger& log);
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    Size size() const override;
    void fill(Color color) override;
    void line(Color color, Vec2 from, Vec2 to) override;
    void circle(Color color, Vec2 centre, double radius, int width) override;
    void rect(Color color, RectF r, int width = 0, int corner_radius = 0) override;
    void text(std::string_view text, Vec2 pos, Color color, std::optional<Color> background, int font) override;
    Size text_size(std::string_view text, int font) override;
    std::unique_ptr<Image> new_image(int w, int h) override;
    void blit_rotated(const Image& image, double degrees, Vec2 centre) override;

    // The colour of one pixel as drawn so far.
    Color read_pixel(int x, int y);
    // Every pixel as drawn so far, row after row from the top, three bytes (red, green, blue) each.
    std::vector<std::uint8_t> read_rgb();
    std::size_t cached_texts() const { return text_cache_.size(); }
    const DrawCounts& counts() const { return counts_; }
    void reset_counts() { counts_ = {}; }
    // The cache of text images is dropped whole once it holds more than this many.
    static constexpr std::size_t max_cached_texts = 2000;

private:
    struct RenderedText {
        SdlTexturePtr texture;
        int w = 0;
        int h = 0;
    };
    TTF_Font* font_or_warn(int index);
    const RenderedText* rendered(std::string_view text, Color color, int font);
    // Counts a shape, and whether its box [x0, x1] x [y0, y1] lies wholly outside the output.
    void count_shape(double x0, double y0, double x1, double y1);

    SdlSurfacePtr own_surface_;
    SdlRendererPtr own_renderer_;
    SDL_Renderer* renderer_;
    FontSet fonts_;
    Logger& log_;
    bool warned_no_font_ = false;
    DrawCounts counts_;
    // Text images by font, colour and text; the textures die before the renderer.
    std::unordered_map<std::string, RenderedText> text_cache_;
};
