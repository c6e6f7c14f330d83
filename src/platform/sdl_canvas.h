#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/font_set.h"
#include "platform/lru_cache.h"
#include "platform/sdl_handles.h"
#include "platform/sdl_shapes.h"
#include "platform/text_image.h"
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

// The canvas's speed tricks, each of which the benchmarks switch off to measure what it brings; the
// picture is the same with any of them.
struct CanvasTricks {
    // Texts are blended eight pixels at a time where the processor has AVX2, else four (SSE2).
    bool avx2 = true;
    // The rows under a text and its image are asked of memory a few texts ahead of its blend.
    bool prefetch_texts = true;
};

// The display's canvas on an SDL renderer: the window's, or an off-screen surface of its own
// (pixel for pixel the same as the window's software renderer, and it needs no display).
//
// A crowded map asks for far more than shows: a shape or text wholly outside the output is
// dropped before any work (a text is measured only when it starts left of or above the output);
// text images are kept from frame to frame; opaque discs of one colour drawn one after the other
// (the vision discs) are gathered and filled as one, and texts wait until something else is drawn:
// a long run of them (a crowded map's labels) is then blended in one pass. Call `flush` before
// presenting.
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

    // Draws whatever is still gathered; the picture is then complete.
    void flush();
    // The off-screen surface of the second constructor, drawn on; nullptr on a window's renderer.
    SDL_Surface* own_surface() const { return own_surface_.get(); }
    // The colour of one pixel as drawn so far.
    Color read_pixel(int x, int y);
    // Every pixel as drawn so far, row after row from the top, three bytes (red, green, blue) each.
    std::vector<std::uint8_t> read_rgb();

    std::size_t cached_texts() const { return text_cache_.size(); }
    // The bytes of pixels the cached text images hold.
    std::size_t cached_text_bytes() const { return text_cache_.cost(); }
    void set_text_cache_budget(std::size_t bytes) { text_cache_.set_budget(bytes); }
    // The text images kept: room for every label of a crowded map (8,000 wrecks and drones take
    // about 30 MB) before the least recently drawn ones make way.
    static constexpr std::size_t text_cache_budget = std::size_t(64) << 20;
    // Sizes of texts measured but not drawn (those partly left of or above the output).
    static constexpr std::size_t max_measured_texts = 100000;

    // Opaque discs at least this large (in pixels) are gathered; smaller ones are drawn at once.
    static constexpr double min_gathered_radius = 64;
    // Switches tricks on and off.
    void set_tricks(const CanvasTricks& tricks);
    const CanvasTricks& tricks() const { return tricks_; }

    const DrawCounts& counts() const { return counts_; }
    void reset_counts() { counts_ = {}; }

private:
    // A text's image: as runs blended straight onto an XRGB8888 output, else the ARGB surface
    // SDL_ttf made. The cache is emptied when the output changes from one kind to the other.
    struct RenderedText {
        std::optional<TextImage> runs;
        SdlSurfacePtr surface;
        int w = 0;
        int h = 0;
    };
    TTF_Font* font_or_warn(int index);
    const RenderedText* rendered(std::string_view text, Color color, int font);
    // True when the text, started at (x, y), surely ends left of or above the output.
    bool far_left_or_above(std::string_view text, int font, int x, int y);
    // The size of the text's image, measured without rendering it; {0, 0} without a font.
    Size measured(std::string_view text, int font);
    // Counts a shape; true when its box [x0, x1] x [y0, y1] lies wholly outside the output.
    bool outside(double x0, double y0, double x1, double y1);
    void check_font_index(int index) const;
    // Sets the renderer's blend mode, reads the output's size and checks once how SDL draws.
    void start();
    // Reads which surface the renderer draws on and whether texts can be blended onto it.
    void find_target();
    // Copies a text image onto the output at (x, y), blended by its transparency.
    void copy_text(const RenderedText& text, int x, int y);
    void copy_surface(SDL_Surface* image, int x, int y);
    // Blends the texts waiting, in the order drawn.
    void blend_waiting_texts();
    // The same with the target locked.
    void blend_waiting_locked() const;

    SdlSurfacePtr own_surface_;
    SdlRendererPtr own_renderer_;
    SDL_Renderer* renderer_;
    Size out_;  // the output's size, read again at each fill (the start of a frame)
    // The surface the software renderer draws on (the window's or our own), read again at each
    // fill; nullptr for another kind of renderer.
    SDL_Surface* target_ = nullptr;
    // Whether text runs can be blended straight onto the target (XRGB8888, and SDL blends as we do).
    bool blends_like_sdl_ = false;
    bool direct_text_ = false;
    // Whether level, upright and diagonal opaque lines can be written straight onto the target.
    bool lines_like_sdl_ = false;
    bool direct_lines_ = false;
    // The target when fills can be written straight onto it (XRGB8888), else nullptr.
    SDL_Surface* fill_target_ = nullptr;
    // Every text image is copied onto the output through this one surface: SDL remembers each
    // surface ever copied onto another in a list that it searches whenever one of them is freed,
    // so copying thousands of cached images directly would make dropping one slow.
    SdlSurfacePtr stamp_;
    FontSet fonts_;
    Logger& log_;
    bool warned_no_font_ = false;
    DrawCounts counts_;
    sdl_shapes::DiscUnion discs_;
    // Texts to blend straight onto the target, in the order drawn. Anything else drawn waits for them
    // to be blended first, and gathered discs and waiting texts never wait side by side.
    struct WaitingText {
        const TextImage* image;
        int x, y;
    };
    std::vector<WaitingText> waiting_;
    CanvasTricks tricks_;
    // Text images by font, colour and text.
    LruCache<RenderedText> text_cache_{text_cache_budget};
    LruCache<Size> text_sizes_{max_measured_texts};
    std::string key_;  // the key being looked up, kept to save an allocation per text
};
