#include "platform/sdl_canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/sdl_image.h"
#include "platform/sdl_shapes.h"

namespace {

// Far enough off any screen that nothing drawn there can show, near enough to fit an int.
constexpr double far_away = 1e7;

bool drawable_position(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < far_away && std::abs(p.y) < far_away;
}

SDL_Color sdl_color(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, FontSet fonts, Logger& log)
    : renderer_(renderer), fonts_(std::move(fonts)), log_(log) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlCanvas::SdlCanvas(int w, int h, FontSet fonts, Logger& log) : fonts_(std::move(fonts)), log_(log) {
    own_surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    if (!own_surface_) throw std::runtime_error(std::string("cannot make a drawing surface: ") + SDL_GetError());
    own_renderer_.reset(SDL_CreateSoftwareRenderer(own_surface_.get()));
    if (!own_renderer_) throw std::runtime_error(std::string("cannot draw on a surface: ") + SDL_GetError());
    renderer_ = own_renderer_.get();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Size SdlCanvas::size() const { return sdl_shapes::output_size(renderer_); }
void SdlCanvas::fill(Color color) { sdl_shapes::fill(renderer_, color); }
void SdlCanvas::line(Color color, Vec2 from, Vec2 to) {
    count_shape(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
    sdl_shapes::line(renderer_, color, from, to);
}
void SdlCanvas::circle(Color color, Vec2 centre, double radius, int width) {
    count_shape(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
    sdl_shapes::circle(renderer_, color, centre, radius, width);
}
void SdlCanvas::rect(Color color, RectF r, int width, int corner_radius) {
    count_shape(r.x, r.y, r.x + r.w, r.y + r.h);
    sdl_shapes::rect(renderer_, color, r, width, corner_radius);
}

void SdlCanvas::count_shape(double x0, double y0, double x1, double y1) {
    ++counts_.shapes;
    Size out = size();
    if (!(x1 >= -1 && y1 >= -1 && x0 <= out.w && y0 <= out.h)) ++counts_.shapes_outside;
}

TTF_Font* SdlCanvas::font_or_warn(int index) {
    if (index < 0 || index >= font_count) throw std::out_of_range("no font number " + std::to_string(index));
    TTF_Font* font = fonts_.font(index);
    if (!font && !warned_no_font_) {
        warned_no_font_ = true;
        log_.warning("No font loaded: texts are not drawn");
    }
    return font;
}

// The image of a text, rendered once and then taken from the cache.
const SdlCanvas::RenderedText* SdlCanvas::rendered(std::string_view text, Color color, int font) {
    std::string key;
    key.reserve(text.size() + 5);
    key += char(font);
    key += {char(color.r), char(color.g), char(color.b), char(color.a)};
    key += text;
    if (auto it = text_cache_.find(key); it != text_cache_.end()) return &it->second;

    TTF_Font* f = font_or_warn(font);
    if (!f) return nullptr;
    ++counts_.text_renders;
    SdlSurfacePtr surface(TTF_RenderUTF8_Blended(f, std::string(text).c_str(), sdl_color(color)));
    if (!surface) return nullptr;
    RenderedText entry;
    entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (!entry.texture) return nullptr;
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
    entry.w = surface->w;
    entry.h = surface->h;
    if (text_cache_.size() >= max_cached_texts) text_cache_.clear();
    return &text_cache_.emplace(std::move(key), std::move(entry)).first->second;
}

void SdlCanvas::text(std::string_view text, Vec2 pos, Color color, std::optional<Color> background, int font) {
    if (text.empty()) return;
    ++counts_.texts;
    if (!drawable_position(pos)) {
        ++counts_.texts_outside;
        return;
    }
    const RenderedText* image = rendered(text, color, font);
    if (!image) return;
    SDL_Rect dst{int(std::lround(pos.x)), int(std::lround(pos.y)), image->w, image->h};
    Size out = size();
    if (dst.x + dst.w <= 0 || dst.y + dst.h <= 0 || dst.x >= out.w || dst.y >= out.h) ++counts_.texts_outside;
    if (background) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, background->r, background->g, background->b, background->a);
        SDL_RenderFillRect(renderer_, &dst);
    }
    SDL_RenderCopy(renderer_, image->texture.get(), nullptr, &dst);
}

Size SdlCanvas::text_size(std::string_view text, int font) {
    TTF_Font* f = font_or_warn(font);
    if (!f) return {};
    Size s;
    if (TTF_SizeUTF8(f, std::string(text).c_str(), &s.w, &s.h) != 0) return {};
    return s;
}

std::unique_ptr<Image> SdlCanvas::new_image(int w, int h) { return std::make_unique<SdlImage>(w, h); }

// Turns the image counter-clockwise about its centre; SDL turns clockwise, hence the minus.
void SdlCanvas::blit_rotated(const Image& image, double degrees, Vec2 centre) {
    const auto* sdl_image = dynamic_cast<const SdlImage*>(&image);
    if (!sdl_image) throw std::invalid_argument("blit_rotated needs an image made by this canvas");
    ++counts_.images;
    if (!drawable_position(centre) || !std::isfinite(degrees)) return;
    SdlTexturePtr texture(SDL_CreateTextureFromSurface(renderer_, sdl_image->finished_surface()));
    if (!texture) return;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Size s = image.size();
    SDL_Rect dst{int(std::lround(centre.x - s.w / 2.0)), int(std::lround(centre.y - s.h / 2.0)), s.w, s.h};
    SDL_RenderCopyEx(renderer_, texture.get(), nullptr, &dst, -degrees, nullptr, SDL_FLIP_NONE);
}

Color SdlCanvas::read_pixel(int x, int y) {
    Uint8 rgba[4] = {0, 0, 0, 0};
    SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, rgba, 4) != 0) return colors::transparent;
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::vector<std::uint8_t> SdlCanvas::read_rgb() {
    Size s = size();
    std::vector<std::uint8_t> pixels(std::size_t(s.w) * std::size_t(s.h) * 3);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), s.w * 3) != 0) return {};
    return pixels;
}
