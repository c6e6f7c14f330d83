/*
 * Checks the conversion between world metres and canvas pixels, the lower limit of the zoom and
 * the black fill that opens a frame. World y points up and canvas y down, so going from one to the
 * other scales by the zoom and turns y round.
 */
#include "ux/screen.h"

#include <gtest/gtest.h>

#include "support/recording_canvas.h"

TEST(Screen, WorldToScreenAndBack) {
    RecordingCanvas canvas(1920, 1080);
    Screen screen(canvas);
    EXPECT_EQ(screen.translate_position_to_screen({0, 0}), (Vec2{1280, 540}));
    EXPECT_EQ(screen.translate_position_to_screen({10, 10}), (Vec2{1330, 490}));
    EXPECT_EQ(screen.translate_screen_position_to_real({1280, 540}), (Vec2{0, 0}));
    for (Vec2 p : {Vec2{-123.25, 77.5}, Vec2{999, -999}, Vec2{0.001, 0}}) {
        // The zoom is set before both conversions, because a point comes back only if the same
        // scale is used each way.
        screen.set_pixels_per_meter(7.5);
        Vec2 back = screen.translate_screen_position_to_real(screen.translate_position_to_screen(p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
}

TEST(Screen, WorldPointsLandRelativeToTheMapCentre) {
    RecordingCanvas canvas(1920, 1080);
    Screen screen(canvas);
    EXPECT_EQ(screen.world_to_screen({40, -7}, {40, -7}), (Vec2{1280, 540})) << "the centre at the view centre";
    EXPECT_EQ(screen.world_to_screen({50, 3}, {40, -7}), (Vec2{1330, 490}));
    screen.set_pixels_per_meter(2);
    // The origin lies 100 m left of and 50 m below the map's centre; at 2 pixels per metre that
    // gives 1280 - 200 = 1080 and 540 + 100 = 640.
    EXPECT_EQ(screen.world_to_screen({0, 0}, {100, 50}), (Vec2{1080, 640}));
}

TEST(Screen, ZoomBoundRefusesTwoTenthsAndBelow) {
    RecordingCanvas canvas;
    Screen screen(canvas);
    double zoom = 5;
    for (int i = 0; i < 7; ++i) {
        zoom /= 1.5;
        EXPECT_TRUE(screen.set_pixels_per_meter(zoom));
    }
    EXPECT_NEAR(screen.pixels_per_meter(), 0.2926, 1e-4);
    // A refused zoom returns false and leaves the current one in force. The limit itself is
    // excluded, as 0.2 is refused below.
    EXPECT_FALSE(screen.set_pixels_per_meter(zoom / 1.5));  // about 0.195
    EXPECT_NEAR(screen.pixels_per_meter(), 0.2926, 1e-4);
    EXPECT_FALSE(screen.set_pixels_per_meter(0.2));
    EXPECT_TRUE(screen.set_pixels_per_meter(1000));  // no upper bound
}

TEST(Screen, StartNewRenderFillsBlack) {
    RecordingCanvas canvas;
    Screen screen(canvas);
    screen.start_new_render();
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].kind, CanvasOp::fill);
    EXPECT_EQ(canvas.ops[0].color, colors::black);
}
