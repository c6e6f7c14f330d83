#include "display_layout.h"

#include <gtest/gtest.h>

namespace {

std::string text(WindowSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

TEST(DisplayLayoutTest, AScaleDrawsAtTheWindowsSizeDividedAndShowsItCentred) {
    const struct {
        WindowSize window;
        int scale;
        WindowSize drawing, shown, offset;
    } table[] = {
        {{1920, 1080}, 0, {1920, 1080}, {1920, 1080}, {0, 0}},  // today's screens: the picture as it was
        {{1920, 1080}, 1, {1920, 1080}, {1920, 1080}, {0, 0}},
        {{3840, 2160}, 0, {1920, 1080}, {3840, 2160}, {0, 0}},  // 4K: twice 1920x1080 by default
        {{3840, 2160}, 1, {3840, 2160}, {3840, 2160}, {0, 0}},
        {{3840, 2160}, 3, {1280, 720}, {3840, 2160}, {0, 0}},
        {{3841, 2163}, 2, {1920, 1081}, {3840, 2162}, {0, 0}},  // one odd pixel is left black
        {{3843, 2165}, 2, {1921, 1082}, {3842, 2164}, {0, 0}},
        {{1605, 1203}, 2, {802, 601}, {1604, 1202}, {0, 0}},
        {{5760, 3240}, 0, {1920, 1080}, {5760, 3240}, {0, 0}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(text(row.window) + " scale " + std::to_string(row.scale));
        DisplayLayout l = choose_display_layout(row.window, row.scale, std::nullopt);
        EXPECT_EQ(text(l.window), text(row.window));
        EXPECT_EQ(text(l.drawing), text(row.drawing));
        EXPECT_EQ(text(l.shown), text(row.shown));
        EXPECT_EQ(text(l.offset), text(row.offset));
        EXPECT_EQ(l.one_to_one(), row.drawing == row.window);
    }
}

TEST(DisplayLayoutTest, AGivenDrawingSizeIsFittedWithItsProportionsAndBlackBars) {
    const struct {
        WindowSize window, drawing, shown, offset;
    } table[] = {
        {{3840, 2160}, {1920, 1080}, {3840, 2160}, {0, 0}},   {{1920, 1080}, {1920, 1080}, {1920, 1080}, {0, 0}},
        {{1920, 1200}, {1920, 1080}, {1920, 1080}, {0, 60}},   // bars above and below
        {{2560, 1080}, {1920, 1080}, {1920, 1080}, {320, 0}},  // bars left and right
        {{1280, 720}, {1920, 1080}, {1280, 720}, {0, 0}},      // reduced
        {{1920, 1080}, {1280, 1024}, {1350, 1080}, {285, 0}}, {{1024, 768}, {1920, 1080}, {1024, 576}, {0, 96}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(text(row.window) + " drawing " + text(row.drawing));
        DisplayLayout l = choose_display_layout(row.window, 2, row.drawing);  // the scale does not count
        EXPECT_EQ(text(l.drawing), text(row.drawing));
        EXPECT_EQ(text(l.shown), text(row.shown));
        EXPECT_EQ(text(l.offset), text(row.offset));
    }
}

// Every window pixel of the shown picture maps to the drawing pixel the enlargement put there
// (the same nearest-pixel rule as the enlargement), and back to a window pixel of that drawing pixel.
TEST(DisplayLayoutTest, TheMouseLandsOnTheDrawingPixelShownUnderIt) {
    const struct {
        WindowSize window;
        int scale;
        std::optional<WindowSize> drawing;
    } table[] = {
        {{3840, 2160}, 2, std::nullopt},          {{3840, 2160}, 3, std::nullopt},
        {{1920, 1080}, 1, std::nullopt},          {{1920, 1200}, 0, WindowSize{1920, 1080}},
        {{1024, 768}, 0, WindowSize{1920, 1080}}, {{2560, 1440}, 0, WindowSize{1920, 1080}},
    };
    for (const auto& row : table) {
        DisplayLayout l = choose_display_layout(row.window, row.scale, row.drawing);
        SCOPED_TRACE(text(l.window) + " drawing " + text(l.drawing));
        for (int x = l.offset.width; x < l.offset.width + l.shown.width; x += 7) {
            const int want = int((2 * (x - l.offset.width) + 1) * l.drawing.width / (2 * l.shown.width));
            const Vec2 p = l.to_drawing(x, l.offset.height + 1);
            ASSERT_EQ(p.x, want) << "window x " << x;
            // The drawing pixel's window pixels start at or before x, and the next one's after x.
            EXPECT_LE(l.to_window(p).x, x + 1.0);
            EXPECT_GT(l.to_window({p.x + 1, p.y}).x, x - 1.0);
        }
        for (int y = l.offset.height; y < l.offset.height + l.shown.height; y += 5) {
            const int want = int((2 * (y - l.offset.height) + 1) * l.drawing.height / (2 * l.shown.height));
            ASSERT_EQ(l.to_drawing(l.offset.width, y).y, want) << "window y " << y;
        }
    }
}

TEST(DisplayLayoutTest, APointerOnABlackBarStaysOnTheDrawing) {
    DisplayLayout l = choose_display_layout({2560, 1080}, 0, WindowSize{1920, 1080});  // 320 on either side
    ASSERT_EQ(text(l.offset), "320x0");
    EXPECT_EQ(l.to_drawing(0, 0), (Vec2{0, 0}));
    EXPECT_EQ(l.to_drawing(319, 1079), (Vec2{0, 1079}));
    EXPECT_EQ(l.to_drawing(2559, 30), (Vec2{1919, 30}));
    EXPECT_EQ(l.to_drawing(320, 0), (Vec2{0, 0}));
    EXPECT_EQ(l.to_drawing(2239, 1079), (Vec2{1919, 1079}));
    // A pointer held outside the window (SDL reports it while a button is held).
    EXPECT_EQ(l.to_drawing(-50, 5000), (Vec2{0, 1079}));
}

}  // namespace
