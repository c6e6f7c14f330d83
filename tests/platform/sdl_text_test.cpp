#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/sdl_fixture.h"
#include "platform/text_image.h"

namespace {

class TextTest : public SdlTest {
protected:
    RecordingLogger log;

    // The lit pixels of a text drawn white on black at (10, 10), as a bitmap of its box.
    static std::vector<bool> glyph_bitmap(SdlCanvas& canvas, const std::string& text, int font) {
        canvas.fill(colors::black);
        canvas.text(text, {10, 10}, colors::white, std::nullopt, font);
        Size s = canvas.text_size(text, font);
        std::vector<bool> bits;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) bits.push_back(!is_black(canvas.read_pixel(10 + x, 10 + y)));
        return bits;
    }
    static int count(const std::vector<bool>& bits) {
        int n = 0;
        for (bool b : bits) n += b;
        return n;
    }
};

TEST_F(TextTest, FallbackChainSkipsFilesThatDoNotOpen) {
    FontSet fonts = FontSet::open_first({"/nonexistent/font.ttf", fallback_font()}, log);
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.file(), fallback_font());
    EXPECT_NE(fonts.font(2), nullptr);
}

TEST_F(TextTest, ProportionalFontIsPassedOver) {
    // DejaVu Sans (package fonts-dejavu-core) has the arrows but narrow and wide letters.
    std::filesystem::path proportional = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(proportional));
    FontSet fonts = FontSet::open_first({proportional, fallback_font()}, log);
    EXPECT_EQ(fonts.file(), fallback_font());
}

TEST_F(TextTest, SystemMonospaceFontIsFound) {
    std::filesystem::path file = find_system_monospace_font();
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(FontSet::open_first({file}, log).empty());
}

TEST_F(TextTest, ArrowsAndDegreeSignRenderAsDistinctGlyphs) {
    // A font without these glyphs draws the same empty box for each: the bitmaps would match.
    for (const auto& candidates : {std::vector<std::filesystem::path>{fallback_font()}, default_font_candidates()}) {
        SdlCanvas canvas(200, 60, FontSet::open_first(candidates, log), log);
        std::vector<std::vector<bool>> glyphs;
        for (const char* text : {"↓", "↑", "←", "→", "°"}) {
            glyphs.push_back(glyph_bitmap(canvas, text, 2));
            EXPECT_GT(count(glyphs.back()), 3) << text;
        }
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            for (std::size_t j = i + 1; j < glyphs.size(); ++j) EXPECT_NE(glyphs[i], glyphs[j]) << i << " vs " << j;
    }
}

TEST_F(TextTest, SizesGrowWithTheFontAndTheText) {
    SdlCanvas canvas(200, 60, FontSet::open_first({fallback_font()}, log), log);
    Size big = canvas.text_size("Turn 90° left", 0), mid = canvas.text_size("Turn 90° left", 1),
         small = canvas.text_size("Turn 90° left", 2);
    EXPECT_GT(big.h, mid.h);
    EXPECT_GT(mid.h, small.h);
    EXPECT_GT(big.w, mid.w);
    // Monospace: twice the characters, twice the width.
    EXPECT_EQ(canvas.text_size("abcdabcd", 2).w, 2 * canvas.text_size("abcd", 2).w);
    EXPECT_EQ(canvas.text_size("", 2).w, 0);
}

TEST_F(TextTest, BackgroundFillsTheWholeBoxAndPlainTextIsTransparent) {
    SdlCanvas canvas(200, 60, FontSet::open_first({fallback_font()}, log), log);
    canvas.fill(colors::black);
    Size s = canvas.text_size("i", 0);
    canvas.text("i", {10, 10}, colors::white, colors::blue, 0);
    EXPECT_EQ(canvas.read_pixel(10, 10), colors::blue);
    EXPECT_EQ(canvas.read_pixel(10 + s.w - 1, 10 + s.h - 1), colors::blue);
    EXPECT_TRUE(is_black(canvas.read_pixel(10 + s.w, 10)));

    canvas.fill(colors::green);
    canvas.text("i", {10, 10}, colors::white, std::nullopt, 0);
    EXPECT_EQ(canvas.read_pixel(10, 10), colors::green);
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
    SdlCanvas canvas(100, 40, FontSet::open_first({fallback_font()}, log), log);
    canvas.fill(colors::black);
    canvas.text("", {10, 10}, colors::white, colors::blue, 0);
    EXPECT_TRUE(is_black(canvas.read_pixel(10, 10)));
    EXPECT_EQ(canvas.cached_texts(), 0u);
}

TEST_F(TextTest, WithoutAFontTextIsSkippedWithOneWarning) {
    SdlCanvas canvas(100, 40, FontSet::open_first({"/nonexistent/font.ttf"}, log), log);
    canvas.fill(colors::black);
    log.records.clear();
    for (int i = 0; i < 3; ++i) canvas.text("Hello", {5, 5}, colors::white, std::nullopt, 0);
    EXPECT_EQ(canvas.text_size("Hello", 1), (Size{0, 0}));
    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) lit += !is_black(canvas.read_pixel(x, y));
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(log.records.size(), 1u);
}

TEST_F(TextTest, TextCacheStaysWithinItsBudget) {
    SdlCanvas canvas(100, 40, FontSet::open_first({fallback_font()}, log), log);
    const std::size_t budget = 100000;
    canvas.set_text_cache_budget(budget);
    for (int i = 0; i < 2000; ++i) canvas.text(std::to_string(i), {0, 0}, colors::white, std::nullopt, 2);
    EXPECT_LE(canvas.cached_text_bytes(), budget);
    EXPECT_GT(canvas.cached_texts(), 10u);
    // The same text in another colour is another image.
    canvas.fill(colors::black);
    canvas.text("8", {0, 0}, colors::red, std::nullopt, 0);
    canvas.text("8", {20, 0}, colors::blue, std::nullopt, 0);
    bool red = false, blue = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            Color c = canvas.read_pixel(x, y);
            red |= x < 20 && c.r > 100 && c.b == 0;
            blue |= x >= 20 && c.b > 100 && c.r == 0;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
}

// A text that starts left of or above the output shows the part that lies inside, pixel for pixel
// the same as the matching part of the whole text; one wholly outside is not rendered at all.
TEST_F(TextTest, TextsAcrossTheEdgesAreCutAndThoseOutsideSkipped) {
    FontSet fonts = FontSet::open_first({fallback_font()}, log);
    SdlCanvas whole(300, 60, FontSet::open_first({fallback_font()}, log), log);
    SdlCanvas cut(300, 60, std::move(fonts), log);
    const std::string label = "Viper #1531 [49, 421: 338°]";
    Size s = whole.text_size(label, 2);
    ASSERT_GT(s.w, 40);
    whole.fill(colors::black);
    whole.text(label, {20, 20}, colors::lightblue, std::nullopt, 2);
    for (auto [dx, dy] : {std::pair{-30, 0}, {-s.w + 3, 0}, {0, -9}, {-25, -s.h + 2}}) {
        cut.fill(colors::black);
        cut.text(label, {20.0 + dx - 20, 20.0 + dy - 20}, colors::lightblue, std::nullopt, 2);
        int lit = 0;
        for (int y = 0; y < s.h + dy; ++y)
            for (int x = 0; x < s.w + dx; ++x) {
                Color c = cut.read_pixel(x, y);
                ASSERT_EQ(c, whole.read_pixel(20 - dx + x, 20 - dy + y))
                    << "shift " << dx << "," << dy << " at " << x << "," << y;
                lit += !is_black(c);
            }
        // (The top rows of a line are the font's headroom, blank.)
        if (dx > -s.w + 10 && dy > -s.h / 2) {
            EXPECT_GT(lit, 0) << "shift " << dx << "," << dy;
        }
        EXPECT_TRUE(is_black(cut.read_pixel(s.w + dx + 1, 5)));
    }
    cut.reset_counts();
    for (Vec2 p : {Vec2{-double(s.w), 10}, Vec2{10, -double(s.h)}, Vec2{300, 10}, Vec2{10, 60}, Vec2{-1e9, 5},
                   Vec2{-5000, 5}, Vec2{5, -5000}})
        cut.text("not seen " + std::to_string(p.x), p, colors::white, colors::blue, 2);
    EXPECT_EQ(cut.counts().texts, 7);
    EXPECT_EQ(cut.counts().texts_outside, 7);
    EXPECT_EQ(cut.counts().text_renders, 0);
}

// Texts are blended onto the output as SDL's own blitter does, over any background and cut at
// the edges.
TEST_F(TextTest, TextRunsBlendAsSdlBlits) {
    ASSERT_TRUE(TextImage::blends_like_sdl());
    FontSet fonts = FontSet::open_first({fallback_font()}, log);
    SdlSurfacePtr text(TTF_RenderUTF8_Blended(fonts.font(0), "Drone gallery ↑ 90°", SDL_Color{200, 120, 40, 255}));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->format->format, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(text.get(), SDL_BLENDMODE_BLEND);
    TextImage runs(text.get());
    SdlSurfacePtr by_sdl(SDL_CreateRGBSurfaceWithFormat(0, 120, 40, 32, SDL_PIXELFORMAT_RGB888));
    SdlSurfacePtr by_runs(SDL_CreateRGBSurfaceWithFormat(0, 120, 40, 32, SDL_PIXELFORMAT_RGB888));
    for (auto [x, y, how] : {std::tuple{5, 5, TextImage::Blend::fastest},
                             {-17, 3, TextImage::Blend::fastest},
                             {60, 30, TextImage::Blend::fastest},
                             {-3, -9, TextImage::Blend::fastest},
                             {5, 5, TextImage::Blend::portable},
                             {-17, 3, TextImage::Blend::portable}}) {
        for (SDL_Surface* s : {by_sdl.get(), by_runs.get()})
            for (int py = 0; py < s->h; ++py)
                for (int px = 0; px < s->w; ++px)
                    static_cast<Uint32*>(s->pixels)[py * s->pitch / 4 + px] =
                        Uint32(px * 2 + py * 7) << 16 | Uint32(255 - px) << 8 | Uint32(py * 6);
        SDL_Rect dst{x, y, text->w, text->h};
        SDL_BlitSurface(text.get(), nullptr, by_sdl.get(), &dst);
        runs.blend_onto(by_runs.get(), x, y, how);
        int differ = 0;
        for (int py = 0; py < 40; ++py)
            for (int px = 0; px < 120; ++px)
                differ += (static_cast<Uint32*>(by_sdl->pixels)[py * by_sdl->pitch / 4 + px] & 0xffffff) !=
                          (static_cast<Uint32*>(by_runs->pixels)[py * by_runs->pitch / 4 + px] & 0xffffff);
        EXPECT_EQ(differ, 0) << "at " << x << "," << y << (how == TextImage::Blend::portable ? ", portable" : "");
    }
}

// Texts wait until something else is drawn, and a long run of them is then blended in one pass;
// whatever comes between them keeps its place in the stacking. The same overlapping drawing
// is made twice, once flushed after every call (each step drawn at once, alone) and once as a frame
// draws it, and must come out the same: texts under and over a gathered disc, a small disc, a line,
// a rectangle and a text with a background, and long runs of overlapping texts in colours of their
// own.
// With every image cached, and again with a cache so small that each new image pushes waiting ones
// out.
TEST_F(TextTest, TextsDrawnLateKeepTheirPlaceAmongOtherDrawing) {
    auto draw = [this](bool flush_each, std::size_t cache_budget) {
        SdlCanvas canvas(160, 120, FontSet::open_first({fallback_font()}, log), log);
        canvas.set_text_cache_budget(cache_budget);
        auto step = [&] {
            if (flush_each) canvas.flush();
        };
        for (bool warm_up : {true, false}) {
            canvas.fill(colors::black);
            // More overlapping texts in a row than are blended alone, in colours of their own.
            auto burst = [&](Vec2 from) {
                constexpr int n = 256;
                for (int i = 0; i < n; ++i) {
                    // A box-drawing line reaches the image's first and last rows.
                    canvas.text("\u2502jpg " + std::to_string(i % 5), from + Vec2{double(4 * (i % 13)), double(i % 50)},
                                Color{std::uint8_t(200 - i * 190 / n), std::uint8_t(80 + i * 170 / n), 40, 255},
                                std::nullopt, 2);
                    step();
                }
            };
            burst({0, 0});
            if (!warm_up) canvas.circle(Color{20, 20, 120, 255}, {60, 50}, 70, 0);  // gathered
            step();
            canvas.text("over the disc", {30, 40}, colors::white, std::nullopt, 1);
            step();
            if (!warm_up) canvas.circle(Color{20, 20, 120, 255}, {70, 60}, 66, 0);
            step();
            canvas.text("a new text", {20, 50}, colors::yellow, std::nullopt, 2);
            step();
            if (!warm_up) canvas.circle(colors::red, {40, 45}, 6, 0);  // too small to gather
            step();
            canvas.text("under a line", {10, 70}, colors::white, std::nullopt, 2);
            step();
            if (!warm_up) canvas.line(colors::green, {0, 75}, {150, 78});
            step();
            // Level, upright and diagonal opaque lines wait in the queue with the texts.
            if (!warm_up) canvas.line(Color{0, 255, 255, 255}, {2, 74}, {120, 74});
            step();
            canvas.text("over lines", {8, 66}, Color{250, 200, 0, 255}, std::nullopt, 2);
            step();
            if (!warm_up) canvas.line(Color{0, 255, 255, 255}, {12, 60}, {40, 88});
            step();
            if (!warm_up) canvas.line(Color{255, 0, 255, 255}, {30, 62}, {30, 90});
            step();
            canvas.text("under a line", {10, 80}, colors::white, std::nullopt, 2);
            step();
            canvas.text("under a box", {10, 90}, colors::white, std::nullopt, 2);
            step();
            if (!warm_up) canvas.rect(Color{0, 120, 0, 128}, {12, 88, 60, 12});
            step();
            canvas.text("boxed", {50, 95}, colors::white, Color{90, 0, 90, 200}, 2);
            step();
            burst({70, 30});
            canvas.text("last", {100, 100}, colors::white, std::nullopt, 2);
        }
        return canvas.read_rgb();
    };
    for (std::size_t budget : {std::size_t(1) << 20, std::size_t(3000)}) {
        const std::vector<std::uint8_t> at_once = draw(true, budget), as_a_frame = draw(false, budget);
        ASSERT_EQ(at_once.size(), as_a_frame.size());
        int differ = 0;
        for (std::size_t i = 0; i < at_once.size(); ++i) differ += at_once[i] != as_a_frame[i];
        EXPECT_EQ(differ, 0) << "cache of " << budget << " bytes";
    }
}

}  // namespace
