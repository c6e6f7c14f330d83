#include <cmath>
#include <set>
#include <tuple>

#include "platform/sdl_fixture.h"
#include "platform/sdl_image.h"

namespace {

// An off-screen 100x100 canvas cleared to black, without fonts.
class CanvasTest : public SdlTest {
protected:
    RecordingLogger log;
    SdlCanvas canvas{100, 100, FontSet{}, log};

    void SetUp() override { canvas.fill(colors::black); }
    bool lit(int x, int y) { return !is_black(canvas.read_pixel(x, y)); }
};

TEST_F(CanvasTest, FilledDiscCoversRadiusAndNoMore) {
    canvas.circle(colors::red, {50, 50}, 10, 0);
    EXPECT_EQ(canvas.read_pixel(50, 50), colors::red);
    // Inside: on the axes at the radius, on the diagonal just inside; outside just beyond.
    for (auto [x, y] : {std::pair{50, 60}, {50, 40}, {60, 50}, {40, 50}, {57, 57}, {43, 43}})
        EXPECT_TRUE(lit(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{50, 61}, {50, 39}, {61, 50}, {39, 50}, {58, 58}, {42, 42}})
        EXPECT_FALSE(lit(x, y)) << x << "," << y;
}

TEST_F(CanvasTest, RingIsWidthThickInsideTheRadiusWithoutHoles) {
    canvas.circle(colors::green, {50, 50}, 10, 2);
    EXPECT_FALSE(lit(50, 50));
    EXPECT_TRUE(lit(50, 60));
    EXPECT_TRUE(lit(50, 59));
    EXPECT_FALSE(lit(50, 58));
    EXPECT_FALSE(lit(50, 61));
    EXPECT_TRUE(lit(41, 50));
    EXPECT_FALSE(lit(42, 50));
    // Three one-pixel circles would leave holes between them; the ring must be closed everywhere.
    for (int deg = 0; deg < 360; deg += 3) {
        double a = deg * M_PI / 180;
        int x = int(std::lround(50 + 9.5 * std::cos(a))), y = int(std::lround(50 + 9.5 * std::sin(a)));
        EXPECT_TRUE(lit(x, y)) << "hole at " << deg << " degrees";
    }
}

TEST_F(CanvasTest, HalfTransparentShapesBlendEvenly) {
    // Every pixel is drawn once, so a see-through disc or outline has one single colour.
    canvas.circle({255, 0, 0, 128}, {50, 50}, 20, 0);
    canvas.rect({0, 0, 255, 128}, {5, 5, 30, 30}, 3, 4);
    std::set<std::tuple<int, int, int>> disc, outline;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            Color c = canvas.read_pixel(x, y);
            if (is_black(c)) continue;
            bool in_disc = std::hypot(x - 50, y - 50) <= 20.5;
            bool in_box = x < 35 && y < 35;
            if (in_disc && !in_box) disc.insert({c.r, c.g, c.b});
            if (in_box && !in_disc) outline.insert({c.r, c.g, c.b});
        }
    EXPECT_EQ(disc.size(), 1u);
    EXPECT_EQ(outline.size(), 1u);
}

TEST_F(CanvasTest, RectOutlineLiesInsideTheRectangle) {
    canvas.rect(colors::yellow, {10, 10, 40, 30}, 3);
    for (auto [x, y] : {std::pair{10, 10}, {49, 39}, {12, 20}, {47, 20}, {30, 12}, {30, 37}})
        EXPECT_TRUE(lit(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{13, 20}, {46, 20}, {30, 13}, {30, 36}, {50, 20}, {30, 40}, {9, 20}})
        EXPECT_FALSE(lit(x, y)) << x << "," << y;
}

TEST_F(CanvasTest, FilledRectCoversExactlyItsArea) {
    canvas.rect(colors::white, {10, 10, 40, 30});
    EXPECT_TRUE(lit(10, 10));
    EXPECT_TRUE(lit(30, 25));
    EXPECT_TRUE(lit(49, 39));
    EXPECT_FALSE(lit(50, 39));
    EXPECT_FALSE(lit(49, 40));
    EXPECT_FALSE(lit(9, 10));
}

TEST_F(CanvasTest, RoundedCornersCutTheCornersOnly) {
    canvas.rect(colors::white, {10, 10, 40, 30}, 0, 6);
    canvas.rect(colors::white, {60, 10, 30, 30}, 1, 6);
    EXPECT_FALSE(lit(10, 10));
    EXPECT_FALSE(lit(49, 39));
    EXPECT_TRUE(lit(30, 10));
    EXPECT_TRUE(lit(10, 25));
    EXPECT_TRUE(lit(30, 25));
    EXPECT_TRUE(lit(12, 12));
    // The outline: its corner is cut, its sides are there, its inside is empty.
    EXPECT_FALSE(lit(60, 10));
    EXPECT_TRUE(lit(75, 10));
    EXPECT_TRUE(lit(60, 25));
    EXPECT_TRUE(lit(89, 25));
    EXPECT_FALSE(lit(75, 25));
    EXPECT_TRUE(lit(61, 12) || lit(62, 11) || lit(61, 13));
}

TEST_F(CanvasTest, LineIsOnePixelWideAndIncludesBothEnds) {
    canvas.line(colors::white, {5, 5}, {40, 20});
    EXPECT_TRUE(lit(5, 5));
    EXPECT_TRUE(lit(40, 20));
    EXPECT_FALSE(lit(41, 20));
    EXPECT_FALSE(lit(4, 5));
    canvas.line(colors::white, {10, 60}, {10, 90});
    EXPECT_TRUE(lit(10, 75));
    EXPECT_FALSE(lit(9, 75));
    EXPECT_FALSE(lit(11, 75));
}

TEST_F(CanvasTest, ShapesFarOffScreenKeepTheirPlaceAndDirection) {
    // A strong zoom puts map objects millions of pixels away: they must neither wrap into view
    // nor bend the lines that cross the screen.
    canvas.circle(colors::red, {65536 + 50, 50}, 10, 0);
    canvas.circle(colors::red, {50, -65536 + 50}, 10, 0);
    EXPECT_FALSE(lit(50, 50));
    canvas.line(colors::white, {-1e9, -1e9}, {1e9, 1e9});
    EXPECT_TRUE(lit(50, 50));
    EXPECT_TRUE(lit(0, 0));
    EXPECT_TRUE(lit(99, 99));
    EXPECT_FALSE(lit(50, 51));
    // A huge vision circle whose edge crosses the screen.
    canvas.circle(colors::green, {-1e6, 20}, 1e6 + 10, 1);
    EXPECT_EQ(canvas.read_pixel(10, 20), colors::green);
    EXPECT_NE(canvas.read_pixel(9, 20), colors::green);
    EXPECT_NE(canvas.read_pixel(11, 20), colors::green);
}

TEST_F(CanvasTest, NewImageStartsTransparent) {
    auto image = canvas.new_image(50, 50);
    auto& sdl = dynamic_cast<SdlImage&>(*image);
    EXPECT_EQ(sdl.read_pixel(0, 0).a, 0);
    EXPECT_EQ(sdl.read_pixel(25, 25).a, 0);
    image->circle(colors::red, {25, 25}, 5, 0);
    EXPECT_EQ(sdl.read_pixel(25, 25), colors::red);
}

TEST_F(CanvasTest, BlitRotatedTurnsCounterClockwiseAroundTheCentre) {
    // A 30x10 image, red on its right third, transparent elsewhere.
    auto image = canvas.new_image(30, 10);
    image->rect(colors::red, {20, 0, 10, 10});
    canvas.blit_rotated(*image, 0, {50, 50});
    EXPECT_EQ(canvas.read_pixel(60, 50), colors::red);
    EXPECT_FALSE(lit(40, 50));
    EXPECT_FALSE(lit(50, 50));  // the transparent part lets the black through

    canvas.fill(colors::black);
    canvas.blit_rotated(*image, 90, {50, 50});
    EXPECT_EQ(canvas.read_pixel(50, 40), colors::red);  // the right end now points up
    EXPECT_FALSE(lit(50, 60));
    EXPECT_FALSE(lit(60, 50));
}

// Opaque discs of one colour are gathered and filled as one: the picture is the one of drawing
// them one by one (an image draws each disc at once), with other shapes between them in place.
TEST_F(CanvasTest, GatheredDiscsGiveThePictureOfDrawingThemOneByOne) {
    auto image = canvas.new_image(100, 100);
    image->fill(colors::black);
    struct Disc {
        Color color;
        Vec2 centre;
        double radius;
        int width;
    };
    const Color grey{15, 15, 15};
    // Large discs are gathered, a small one of their colour is drawn at once, other colours, a ring,
    // a see-through disc and a line end the gathering.
    const Disc discs[] = {{grey, {30, 30}, 70, 0},   {grey, {150, 40}, 80, 0},
                          {grey, {-20, 130}, 90, 0}, {{200, 0, 0}, {40, 40}, 6, 0},
                          {grey, {60, 60}, 12, 0},   {grey, {70, 20}, 8, 30},
                          {grey, {80, 80}, 30, 2},   {{0, 90, 0, 128}, {50, 50}, 20, 0},
                          {grey, {10, 90}, 9.6, 0},  {grey, {-1e4, 50}, 1e4 + 20, 0}};
    for (const Disc& d : discs) {
        canvas.circle(d.color, d.centre, d.radius, d.width);
        image->circle(d.color, d.centre, d.radius, d.width);
        if (d.radius == 12) {
            canvas.line(colors::white, {0, 99}, {99, 0});
            image->line(colors::white, {0, 99}, {99, 0});
        }
    }
    auto& drawn_alone = dynamic_cast<SdlImage&>(*image);
    int differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            Color a = canvas.read_pixel(x, y), b = drawn_alone.read_pixel(x, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(canvas.read_pixel(15, 15), grey);
    EXPECT_EQ(canvas.read_pixel(90, 9), colors::white);
}

// A fill is cut to the surface it writes, whatever the rectangles it was given: the surface here is
// the top-left 8x6 of a larger buffer, whose other pixels must stay as they were.
TEST_F(CanvasTest, FillsAreCutToTheSurfaceTheyWrite) {
    constexpr int W = 8, H = 6, BW = 16, BH = 12;
    constexpr std::uint32_t untouched = 0x00123456;
    std::vector<std::uint32_t> buffer(std::size_t(BW) * BH, untouched);
    SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(buffer.data(), W, H, 32, BW * 4, SDL_PIXELFORMAT_RGB888));
    ASSERT_TRUE(surface);
    auto at = [&](int x, int y) { return buffer[std::size_t(y) * BW + std::size_t(x)] & 0x00ffffffu; };
    // Over every edge, and wholly off.
    const SDL_Rect rects[] = {{-3, 1, 5, 1}, {6, 2, 10, 1}, {1, -2, 1, 4}, {3, 4, 1, 9}, {20, 3, 4, 1}, {2, 30, 1, 1}};
    sdl_shapes::fill_rects_onto(surface.get(), Color{255, 0, 0, 255}, rects, 6);
    EXPECT_EQ(at(0, 1), 0xff0000u);
    EXPECT_EQ(at(1, 1), 0xff0000u);
    EXPECT_EQ(at(2, 1), untouched);
    EXPECT_EQ(at(7, 2), 0xff0000u);
    EXPECT_EQ(at(1, 0), 0xff0000u);
    EXPECT_EQ(at(3, 5), 0xff0000u);
    for (int y = 0; y < BH; ++y)
        for (int x = 0; x < BW; ++x) {
            if (x >= W || y >= H) {
                ASSERT_EQ(at(x, y), untouched) << x << "," << y;
            }
        }
    // One far larger than the surface on every side.
    const SDL_Rect huge{-1000, -1000, 3000, 3000};
    sdl_shapes::fill_rects_onto(surface.get(), Color{0, 0, 255, 255}, &huge, 1);
    for (int y = 0; y < BH; ++y)
        for (int x = 0; x < BW; ++x) ASSERT_EQ(at(x, y), x < W && y < H ? 0x0000ffu : untouched) << x << "," << y;
}

// Opaque level, upright and diagonal lines are written straight onto the surface; in this SDL build
// they must come out as SDL draws them, else the canvas would never take that way.
TEST_F(CanvasTest, StraightLinesWrittenDirectlyMatchSdl) {
    EXPECT_TRUE(sdl_shapes::lines_like_sdl());
    SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGB888));
    ASSERT_TRUE(surface);
    // Lines the direct way does not take: half-transparent, slanted, an end off the surface.
    EXPECT_FALSE(sdl_shapes::line_onto(surface.get(), Color{255, 0, 0, 128}, {1, 1}, {5, 5}));
    EXPECT_FALSE(sdl_shapes::line_onto(surface.get(), colors::red, {1, 1}, {5, 4}));
    EXPECT_FALSE(sdl_shapes::line_onto(surface.get(), colors::red, {-1, 1}, {5, 7}));
    EXPECT_FALSE(sdl_shapes::line_onto(surface.get(), colors::red, {1, 1}, {20, 20}));
    EXPECT_FALSE(sdl_shapes::line_onto(surface.get(), colors::red, {1, 1}, {1, 1e300}));
    EXPECT_TRUE(sdl_shapes::line_onto(surface.get(), colors::red, {19, 0}, {0, 19}));
}

}  // namespace
