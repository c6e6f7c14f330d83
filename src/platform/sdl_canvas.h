#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/font_set.h"
#include "platform/sdl_handles.h"
#include "services.h"
#include "ux/canvas.h"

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

    SdlSurfacePtr own_surface_;
    SdlRendererPtr own_renderer_;
    SDL_Renderer* renderer_;
    FontSet fonts_;
    Logger& log_;
    bool warned_no_font_ = false;
    // Text images by font, colour and text; the textures die before the renderer.
    std::unordered_map<std::string, RenderedText> text_cache_;
};
