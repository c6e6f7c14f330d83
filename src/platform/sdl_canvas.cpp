#include "platform/sdl_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/sdl_image.h"

namespace {

// Far enough off any screen that nothing drawn there can show, near enough to fit an int.
constexpr double far_away = 1e7;

bool drawable_position(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < far_away && std::abs(p.y) < far_away;
}

SDL_Color sdl_color(Color c) { return {c.r, c.g, c.b, c.a}; }

// What an image costs the cache beyond its pixels: the surface, the node, the key.
constexpr std::size_t image_overhead = 256;

// The surface a software renderer draws on, where texts can be copied straight; nullptr for
// another kind of renderer.
SDL_Surface* software_target(SDL_Renderer* renderer, SDL_Surface* own_surface) {
    if (own_surface) return own_surface;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, FontSet fonts, Logger& log)
    : renderer_(renderer), fonts_(std::move(fonts)), log_(log) {
    start();
}

SdlCanvas::SdlCanvas(int w, int h, FontSet fonts, Logger& log) : fonts_(std::move(fonts)), log_(log) {
    own_surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    if (!own_surface_) throw std::runtime_error(std::string("cannot make a drawing surface: ") + SDL_GetError());
    own_renderer_.reset(SDL_CreateSoftwareRenderer(own_surface_.get()));
    if (!own_renderer_) throw std::runtime_error(std::string("cannot draw on a surface: ") + SDL_GetError());
    renderer_ = own_renderer_.get();
    start();
}

void SdlCanvas::start() {
    // The cache tells before any image leaves it: a waiting text may still need that image.
    text_cache_.before_dropping([this] { blend_waiting_texts(); });
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    out_ = sdl_shapes::output_size(renderer_);
    blends_like_sdl_ = TextImage::blends_like_sdl();
    lines_like_sdl_ = sdl_shapes::lines_like_sdl();
    find_target();
}

Size SdlCanvas::size() const { return out_; }

void SdlCanvas::find_target() {
    target_ = software_target(renderer_, own_surface_.get());
    const bool xrgb = target_ && target_->format->format == SDL_PIXELFORMAT_RGB888;
    const bool direct_text = blends_like_sdl_ && xrgb;
    // The cached images were made for the other way of copying texts. No text waits for one of them
    // here: the canvas has just started, or `fill` has flushed.
    if (direct_text != direct_text_) text_cache_.clear();
    direct_text_ = direct_text;
    direct_lines_ = lines_like_sdl_ && xrgb;
    fill_target_ = xrgb ? target_ : nullptr;
}

void SdlCanvas::fill(Color color) {
    flush();
    out_ = sdl_shapes::output_size(renderer_);
    find_target();
    sdl_shapes::fill(renderer_, color, fill_target_);
}

void SdlCanvas::set_tricks(const CanvasTricks& tricks) {
    flush();
    tricks_ = tricks;
}

void SdlCanvas::flush() {
    blend_waiting_texts();
    discs_.draw(renderer_, fill_target_);
}

bool SdlCanvas::outside(double x0, double y0, double x1, double y1) {
    ++counts_.shapes;
    // Written so that a box with a NaN counts as outside: nothing of it could be drawn.
    if (x1 >= -1 && y1 >= -1 && x0 <= out_.w && y0 <= out_.h) return false;
    ++counts_.shapes_outside;
    return true;
}

void SdlCanvas::line(Color color, Vec2 from, Vec2 to) {
    if (outside(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y))) return;
    flush();
    if (direct_lines_) {
        SDL_RenderFlush(renderer_);  // what SDL still holds was drawn before
        if (sdl_shapes::line_onto(target_, color, from, to)) return;
    }
    sdl_shapes::line(renderer_, out_, color, from, to);
}

void SdlCanvas::circle(Color color, Vec2 centre, double radius, int width) {
    if (outside(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius)) return;
    blend_waiting_texts();  // also before the disc is only gathered: the texts lie under it
    if (!discs_.takes(color, radius, width)) {
        flush();
    } else if (radius >= min_gathered_radius) {
        discs_.add(out_, color, centre, radius, width);
        return;
    }
    // Small discs rarely overlap much: gathering them costs more than it saves. One of the colour
    // of the discs gathered can be drawn before them, as opaque discs of one colour give the same
    // pixels in any order.
    sdl_shapes::circle(renderer_, out_, color, centre, radius, width);
}

void SdlCanvas::rect(Color color, RectF r, int width, int corner_radius) {
    if (outside(r.x, r.y, r.x + r.w, r.y + r.h)) return;
    flush();
    sdl_shapes::rect(renderer_, out_, color, r, width, corner_radius);
}

void SdlCanvas::check_font_index(int index) const {
    if (index < 0 || index >= font_count) throw std::out_of_range("no font number " + std::to_string(index));
}

TTF_Font* SdlCanvas::font_or_warn(int index) {
    check_font_index(index);
    TTF_Font* font = fonts_.font(index);
    if (!font && !warned_no_font_) {
        warned_no_font_ = true;
        log_.warning("No font loaded: texts are not drawn");
    }
    return font;
}

// The image of a text, rendered once and then taken from the cache.
const SdlCanvas::RenderedText* SdlCanvas::rendered(std::string_view text, Color color, int font) {
    key_.clear();
    key_ += char(font);
    key_ += {char(color.r), char(color.g), char(color.b), char(color.a)};
    key_ += text;
    if (RenderedText* cached = text_cache_.find(key_)) return cached;

    TTF_Font* f = font_or_warn(font);
    if (!f) return nullptr;
    ++counts_.text_renders;
    SdlSurfacePtr surface(TTF_RenderUTF8_Blended(f, key_.c_str() + 5, sdl_color(color)));
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    RenderedText entry;
    entry.w = surface->w;
    entry.h = surface->h;
    std::size_t cost = image_overhead;
    if (direct_text_) {
        entry.runs.emplace(surface.get());
        cost += entry.runs->bytes();
    } else {
        cost += std::size_t(surface->pitch) * std::size_t(surface->h);
        entry.surface = std::move(surface);
    }
    return &text_cache_.insert(key_, std::move(entry), cost);
}

void SdlCanvas::copy_text(const RenderedText& text, int x, int y) {
    if (text.runs && direct_text_) {
        waiting_.push_back({&*text.runs, x, y});
        return;
    }
    blend_waiting_texts();
    if (text.surface) copy_surface(text.surface.get(), x, y);
}

void SdlCanvas::blend_waiting_texts() {
    if (waiting_.empty()) return;
    SDL_RenderFlush(renderer_);  // what SDL still holds was drawn before
    if (!SDL_MUSTLOCK(target_) || SDL_LockSurface(target_) == 0) {
        blend_waiting_locked();
        if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
    }
    waiting_.clear();
}

void SdlCanvas::blend_waiting_locked() const {
    // The rows under a text are asked of memory a few texts ahead of its blend, so that they come
    // side by side instead of one after the other.
    constexpr std::size_t ahead = 8;
    const auto how = tricks_.avx2 ? TextImage::Blend::fastest : TextImage::Blend::portable;
    const std::size_t n = waiting_.size(), prefetched = tricks_.prefetch_texts ? std::min(ahead, n) : 0;
    for (std::size_t i = 0; i < prefetched; ++i)
        waiting_[i].image->prefetch_onto(target_, waiting_[i].x, waiting_[i].y);
    for (std::size_t i = 0; i < n; ++i) {
        if (prefetched && i + ahead < n) {
            const WaitingText& later = waiting_[i + ahead];
            later.image->prefetch_onto(target_, later.x, later.y);
        }
        const WaitingText& text = waiting_[i];
        text.image->blend_onto(target_, text.x, text.y, how);
    }
}

// The software renderer copies a texture with SDL_BlitSurface from the texture's ARGB surface,
// which holds the pixels of the image it was made from: the same copy from the stamp gives the
// same pixels.
void SdlCanvas::copy_surface(SDL_Surface* image, int x, int y) {
    SDL_Rect src{0, 0, image->w, image->h};
    SDL_Rect dst{x, y, image->w, image->h};
    if (!target_) {
        // Another kind of renderer: through a texture made for this copy alone.
        SdlTexturePtr texture(SDL_CreateTextureFromSurface(renderer_, image));
        if (!texture) return;
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, texture.get(), nullptr, &dst);
        return;
    }
    if (!stamp_ || stamp_->w < image->w || stamp_->h < image->h) {
        int w = std::max(image->w, stamp_ ? stamp_->w : 256), h = std::max(image->h, stamp_ ? stamp_->h : 32);
        stamp_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!stamp_) return;
        SDL_SetSurfaceBlendMode(stamp_.get(), SDL_BLENDMODE_BLEND);
    }
    const auto* from = static_cast<const Uint8*>(image->pixels);
    auto* to = static_cast<Uint8*>(stamp_->pixels);
    for (int row = 0; row < image->h; ++row)
        std::memcpy(to + std::size_t(row) * std::size_t(stamp_->pitch),
                    from + std::size_t(row) * std::size_t(image->pitch), std::size_t(image->w) * 4);
    SDL_RenderFlush(renderer_);
    SDL_BlitSurface(stamp_.get(), &src, target_, &dst);
}

// Every glyph of a monospaced font advances by one cell (a wide one by two, and it takes at least
// three bytes of UTF-8), and none reaches more than a line beyond its cell or below its line: a
// text that starts further left or higher than that bound cannot reach the output.
bool SdlCanvas::far_left_or_above(std::string_view text, int font, int x, int y) {
    TTF_Font* f = fonts_.font(font);
    if (!f) return false;
    int advance = 0;
    if (TTF_GlyphMetrics32(f, 'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0) return false;
    const long line = TTF_FontLineSkip(f) + TTF_FontHeight(f);
    return long(x) + long(text.size()) * advance + line <= 0 || long(y) + 2 * line <= 0;
}

Size SdlCanvas::measured(std::string_view text, int font) {
    key_.clear();
    key_ += char(font);
    key_ += text;
    if (Size* known = text_sizes_.find(key_)) return *known;
    TTF_Font* f = font_or_warn(font);
    if (!f) return {};
    Size s;
    if (TTF_SizeUTF8(f, key_.c_str() + 1, &s.w, &s.h) != 0) s = {};
    return text_sizes_.insert(key_, s, 1);
}

void SdlCanvas::text(std::string_view text, Vec2 pos, Color color, std::optional<Color> background, int font) {
    if (text.empty()) return;
    check_font_index(font);
    ++counts_.texts;
    bool off = !drawable_position(pos);
    int x = 0, y = 0;
    if (!off) {
        x = int(std::lround(pos.x));
        y = int(std::lround(pos.y));
        // A text grows to the right and downwards from its corner: only one that starts left of or
        // above the output needs its size to tell.
        off = x >= out_.w || y >= out_.h;
        if (!off && (x < 0 || y < 0)) off = far_left_or_above(text, font, x, y);
        if (!off && (x < 0 || y < 0)) {
            Size s = measured(text, font);
            off = x + s.w <= 0 || y + s.h <= 0;
        }
    }
    if (off) {
        ++counts_.texts_outside;
        return;
    }
    const RenderedText* image = rendered(text, color, font);
    if (!image) return;
    discs_.draw(renderer_, fill_target_);
    if (background) {
        blend_waiting_texts();
        SDL_Rect box{x, y, image->w, image->h};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, background->r, background->g, background->b, background->a);
        SDL_RenderFillRect(renderer_, &box);
    }
    copy_text(*image, x, y);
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
    flush();
    SdlTexturePtr texture(SDL_CreateTextureFromSurface(renderer_, sdl_image->finished_surface()));
    if (!texture) return;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Size s = image.size();
    SDL_Rect dst{int(std::lround(centre.x - s.w / 2.0)), int(std::lround(centre.y - s.h / 2.0)), s.w, s.h};
    SDL_RenderCopyEx(renderer_, texture.get(), nullptr, &dst, -degrees, nullptr, SDL_FLIP_NONE);
}

Color SdlCanvas::read_pixel(int x, int y) {
    flush();
    Uint8 rgba[4] = {0, 0, 0, 0};
    SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, rgba, 4) != 0) return colors::transparent;
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::vector<std::uint8_t> SdlCanvas::read_rgb() {
    flush();
    Size s = size();
    std::vector<std::uint8_t> pixels(std::size_t(s.w) * std::size_t(s.h) * 3);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), s.w * 3) != 0) return {};
    return pixels;
}
