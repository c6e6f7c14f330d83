#include "platform/sdl_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/sdl_handles.h"

namespace sdl_shapes {

namespace {

void set_color(SDL_Renderer* renderer, Color c) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
}

bool finite(double v) { return std::isfinite(v); }

// Horizontal runs of pixels, collected row by row and drawn in one call; no pixel is covered twice,
// so a half-transparent shape blends evenly.
class Spans {
public:
    explicit Spans(Size out) : out_(out) {}
    // Pixels x0..x1 (both included) of row y; cut to the output.
    void add(double y, double x0, double x1) {
        if (y < 0 || y >= out_.h) return;
        x0 = std::max(x0, 0.0);
        x1 = std::min(x1, double(out_.w - 1));
        if (x0 > x1) return;
        rects_.push_back({int(x0), int(y), int(x1) - int(x0) + 1, 1});
    }
    void draw(SDL_Renderer* renderer, Color color) {
        if (rects_.empty()) return;
        set_color(renderer, color);
        SDL_RenderFillRects(renderer, rects_.data(), int(rects_.size()));
    }

private:
    Size out_;
    std::vector<SDL_Rect> rects_;
};

// Half the width in whole pixels of a disc of radius `outer` (pixel centres within it) at a row
// `dy` pixels from its centre; -1 when the row misses the disc.
double half_width(double outer, double dy) {
    double sq = outer * outer - dy * dy;
    if (sq < 0) return -1;
    double h = std::floor(std::sqrt(sq));
    // Guard the square root against rounding at exact squares.
    if ((h + 1) * (h + 1) + dy * dy <= outer * outer) h += 1;
    if (h * h + dy * dy > outer * outer) h -= 1;
    return h;
}

// Clips the segment a-b to the box [lo, hi] (Liang-Barsky); false when nothing is left.
bool clip_segment(Vec2& a, Vec2& b, Vec2 lo, Vec2 hi) {
    double t0 = 0, t1 = 1;
    double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    Vec2 start{a.x + t0 * dx, a.y + t0 * dy};
    Vec2 end{a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    b = end;
    return true;
}

// Left and right pixel (both included) of row `y` of a rectangle [l, r) x [t, b) whose corners are
// rounded with radius `rad`; pixels whose centres lie inside count. False when the row misses it.
bool rounded_row(double l, double t, double r, double b, double rad, double y, double& x0, double& x1) {
    if (y < t || y >= b || l >= r) return false;
    double yc = y + 0.5;
    double dy = 0;
    if (yc < t + rad)
        dy = t + rad - yc;
    else if (yc > b - rad)
        dy = yc - (b - rad);
    double dx = rad;
    if (dy > 0) {
        double sq = rad * rad - dy * dy;
        if (sq < 0) return false;
        dx = std::sqrt(sq);
    }
    x0 = std::ceil(l + rad - dx - 0.5);
    x1 = std::floor(r - rad + dx - 0.5);
    return x0 <= x1;
}

}  // namespace

Size output_size(SDL_Renderer* renderer) {
    Size s;
    SDL_GetRendererOutputSize(renderer, &s.w, &s.h);
    return s;
}

void fill(SDL_Renderer* renderer, Color c, SDL_Surface* target) {
    if (target) {
        SDL_RenderFlush(renderer);  // what SDL still holds was drawn before
        const SDL_Rect all{0, 0, target->w, target->h};
        fill_rects_onto(target, c, &all, 1);
        return;
    }
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer);
}

// The rectangles were made for the renderer's output, which need not be the surface's size.
void fill_rects_onto(SDL_Surface* target, Color c, const SDL_Rect* rects, int count) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const Uint32 pixel = SDL_MapRGBA(target->format, c.r, c.g, c.b, c.a);
    auto* base = static_cast<Uint8*>(target->pixels);
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        // In long arithmetic: a rectangle far off must not wrap around into view.
        const long x0 = std::max(long(r.x), 0L), x1 = std::min(long(r.x) + r.w, long(target->w));
        if (x0 >= x1) continue;
        const long y1 = std::min(long(r.y) + r.h, long(target->h));
        for (long y = std::max(long(r.y), 0L); y < y1; ++y)
            std::fill_n(reinterpret_cast<Uint32*>(base + std::size_t(y) * std::size_t(target->pitch)) + x0,
                        std::size_t(x1 - x0), pixel);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

bool line_onto(SDL_Surface* target, Color color, Vec2 from, Vec2 to) {
    if (color.a != 255 || target->format->format != SDL_PIXELFORMAT_RGB888) return false;
    // Far off or undefined ends are the renderer's to cut.
    for (double v : {from.x, from.y, to.x, to.y})
        if (!(std::abs(v) < 1e6)) return false;
    // Rounded as the renderer's line is; ends on the surface are not cut first.
    const int x0 = int(std::lround(from.x)), y0 = int(std::lround(from.y));
    const int x1 = int(std::lround(to.x)), y1 = int(std::lround(to.y));
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) return false;
    if (x0 < 0 || x1 < 0 || y0 < 0 || y1 < 0 || x0 >= target->w || x1 >= target->w || y0 >= target->h ||
        y1 >= target->h)
        return false;
    if (dx == 0 && dy == 0) return true;  // SDL draws no line of no length, not even its point
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    const std::uint32_t pixel = std::uint32_t(color.r) << 16 | std::uint32_t(color.g) << 8 | color.b;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    auto* base = static_cast<std::uint8_t*>(target->pixels);
    for (int i = 0; i <= steps; ++i)
        reinterpret_cast<std::uint32_t*>(base + std::size_t(y0 + i * sy) * std::size_t(target->pitch))[x0 + i * sx] =
            pixel;
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

bool lines_like_sdl() {
    constexpr int W = 48, H = 40;
    SdlSurfacePtr by_sdl(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888));
    SdlSurfacePtr direct(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888));
    if (!by_sdl || !direct) return false;
    SdlRendererPtr renderer(SDL_CreateSoftwareRenderer(by_sdl.get()));
    if (!renderer) return false;
    // A background of every kind of pixel, the unused top byte included.
    std::uint32_t seed = 99;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1664525u + 1013904223u;
            for (SDL_Surface* s : {by_sdl.get(), direct.get()})
                static_cast<std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = seed;
        }
    // Each direction, both ways, of many lengths, a single point, the surface's edges and corners,
    // ends that round either way.
    const struct {
        Vec2 from, to;
    } lines[] = {{{3, 3}, {17, 17}},       {{17, 3.4}, {3, 17.4}}, {{40, 30}, {26, 16}},     {{30, 20}, {44, 6}},
                 {{0, 0}, {39, 39}},       {{47, 0}, {8, 39}},     {{0, 39}, {47, 39}},      {{47, 0}, {0, 0}},
                 {{5.5, 9.49}, {5.5, 30}}, {{46.6, 2}, {46.6, 2}}, {{20, 25.5}, {33, 25.5}}, {{10, 35}, {10, 1}}};
    int i = 0;
    for (const auto& l : lines) {
        Color c{std::uint8_t(40 + 17 * i), std::uint8_t(255 - 13 * i), std::uint8_t(90 + 7 * i), 255};
        ++i;
        line(renderer.get(), {W, H}, c, l.from, l.to);
        SDL_RenderFlush(renderer.get());
        if (!line_onto(direct.get(), c, l.from, l.to)) return false;
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (static_cast<std::uint32_t*>(by_sdl->pixels)[y * by_sdl->pitch / 4 + x] !=
                static_cast<std::uint32_t*>(direct->pixels)[y * direct->pitch / 4 + x])
                return false;
    return true;
}

void line(SDL_Renderer* renderer, Size out, Color color, Vec2 from, Vec2 to) {
    if (!finite(from.x) || !finite(from.y) || !finite(to.x) || !finite(to.y)) return;
    if (!clip_segment(from, to, {-2, -2}, {out.w + 1.0, out.h + 1.0})) return;
    set_color(renderer, color);
    SDL_RenderDrawLine(renderer, int(std::lround(from.x)), int(std::lround(from.y)), int(std::lround(to.x)),
                       int(std::lround(to.y)));
}

namespace {

// The rows of a disc, or of a ring `width` pixels thick inside the radius, cut to the output: a
// pixel belongs to the disc when its distance from the (rounded) centre is at most radius + 0.5.
// `span(y, x0, x1)` receives each run of pixels, not yet cut at the left and right edges.
template <class SpanFn>
void circle_spans(Size out, Vec2 centre, double radius, int width, SpanFn span) {
    if (!finite(centre.x) || !finite(centre.y) || !finite(radius) || radius <= 0 || width < 0) return;
    double cx = std::round(centre.x), cy = std::round(centre.y);
    double outer = radius + 0.5;
    if (cx + outer < 0 || cx - outer >= out.w || cy + outer < 0 || cy - outer >= out.h) return;
    double inner = (width > 0 && width < radius) ? radius - width + 0.5 : -1;
    double first = std::max(0.0, std::ceil(cy - outer)), last = std::min(double(out.h - 1), std::floor(cy + outer));
    for (double y = first; y <= last; ++y) {
        double dy = y - cy;
        double ho = half_width(outer, dy);
        if (ho < 0) continue;
        double hi = inner > 0 ? half_width(inner, dy) : -1;
        if (hi < 0) {
            span(y, cx - ho, cx + ho);
        } else {
            span(y, cx - ho, cx - hi - 1);
            span(y, cx + hi + 1, cx + ho);
        }
    }
}

}  // namespace

void circle(SDL_Renderer* renderer, Size out, Color color, Vec2 centre, double radius, int width) {
    Spans spans(out);
    circle_spans(out, centre, radius, width, [&](double y, double x0, double x1) { spans.add(y, x0, x1); });
    spans.draw(renderer, color);
}

bool DiscUnion::takes(Color color, double radius, int width) const {
    return color.a == 255 && (width == 0 || width >= radius) && (rows_used_.empty() || color == color_);
}

void DiscUnion::add(Size out, Color color, Vec2 centre, double radius, int width) {
    if (rows_.size() < std::size_t(std::max(out.h, 0))) rows_.resize(std::size_t(out.h));
    color_ = color;
    circle_spans(out, centre, radius, width, [&](double y, double x0, double x1) {
        x0 = std::max(x0, 0.0);
        x1 = std::min(x1, double(out.w - 1));
        if (x0 > x1) return;
        auto& row = rows_[std::size_t(y)];
        if (row.empty()) rows_used_.push_back(int(y));
        row.push_back({int(x0), int(x1)});
    });
}

void DiscUnion::draw(SDL_Renderer* renderer, SDL_Surface* target) {
    if (rows_used_.empty()) return;
    rects_.clear();
    for (int y : rows_used_) {
        auto& row = rows_[std::size_t(y)];
        if (row.size() > 1) std::sort(row.begin(), row.end());
        // Runs that overlap or touch become one.
        auto [x0, x1] = row.front();
        for (std::size_t i = 1; i < row.size(); ++i) {
            if (row[i].first <= x1 + 1) {
                x1 = std::max(x1, row[i].second);
                continue;
            }
            rects_.push_back({x0, y, x1 - x0 + 1, 1});
            std::tie(x0, x1) = row[i];
        }
        rects_.push_back({x0, y, x1 - x0 + 1, 1});
        row.clear();
    }
    rows_used_.clear();
    // An opaque colour blended is the colour itself: writing it straight gives the same pixels.
    if (target) {
        SDL_RenderFlush(renderer);
        fill_rects_onto(target, color_, rects_.data(), int(rects_.size()));
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, color_.r, color_.g, color_.b, color_.a);
    SDL_RenderFillRects(renderer, rects_.data(), int(rects_.size()));
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// A filled rectangle, or an outline `width` pixels thick inside it, with optionally rounded
// corners; the outline's inner edge is rounded with the radius less the width.
void rect(SDL_Renderer* renderer, Size out, Color color, RectF r, int width, int corner_radius) {
    if (!finite(r.x) || !finite(r.y) || !finite(r.w) || !finite(r.h) || width < 0) return;
    double l = std::round(r.x), t = std::round(r.y);
    double right = std::round(r.x + r.w), bottom = std::round(r.y + r.h);
    if (right <= l || bottom <= t) return;
    if (right < 0 || l >= out.w || bottom < 0 || t >= out.h) return;
    double rad = std::clamp(double(corner_radius), 0.0, std::min(right - l, bottom - t) / 2);
    bool hollow = width > 0 && 2 * width < right - l && 2 * width < bottom - t;
    double il = l + width, it = t + width, ir = right - width, ib = bottom - width;
    double irad = std::max(0.0, rad - width);
    Spans spans(out);
    double first = std::max(0.0, t), last = std::min(double(out.h), bottom);
    for (double y = first; y < last; ++y) {
        double x0, x1;
        if (!rounded_row(l, t, right, bottom, rad, y, x0, x1)) continue;
        double i0, i1;
        if (hollow && rounded_row(il, it, ir, ib, irad, y, i0, i1)) {
            spans.add(y, x0, i0 - 1);
            spans.add(y, i1 + 1, x1);
        } else {
            spans.add(y, x0, x1);
        }
    }
    spans.draw(renderer, color);
}

}  // namespace sdl_shapes
