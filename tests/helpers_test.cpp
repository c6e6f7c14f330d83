/*
 * Checks where basic shapes land on a canvas whose y grows downwards, and how long the frame clock
 * says a frame took. The shape tests let draw_shape fill a recording canvas and compare the
 * operations it noted. The clock test moves a fake clock by hand, in seconds, and expects
 * milliseconds from tick().
 */
#include "helpers.h"

#include <gtest/gtest.h>

#include "frame_clock.h"
#include "geometry/euclid.h"
#include "support/fakes.h"

namespace {
void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}
}  // namespace

// Heading 0 points up, towards a smaller y, and angles grow clockwise. 450 is 90 plus a full turn
// and must end at the same (120, 100).
TEST(Primitives, AngledLineFollowsTheCompassOnScreen) {
    struct Case {
        double heading;
        Vec2 end;
    } cases[] = {{0, {100, 80}}, {90, {120, 100}}, {450, {120, 100}}, {180, {100, 120}}, {-90, {80, 100}}};
    for (auto c : cases) {
        RecordingCanvas canvas;
        draw_shape(canvas, AngledLine{20, c.heading, colors::red}, {100, 100});
        ASSERT_EQ(canvas.ops.size(), 1u);
        expect_near(canvas.ops[0].a, {100, 100});
        expect_near(canvas.ops[0].b, c.end);
    }
}

// The y offset is subtracted from the centre's: -10 gives 100 - (-10) = 110, lower on the screen.
TEST(Primitives, LineOffsetsAreReadWithYUp) {
    RecordingCanvas canvas;
    draw_shape(canvas, LineShape{{-10, -10}, {10, 10}, colors::blue}, {100, 100});
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].a, (Vec2{90, 110}));
    EXPECT_EQ(canvas.ops[0].b, (Vec2{110, 90}));
}

TEST(Primitives, CircleAndRectPassTheirParametersThrough) {
    RecordingCanvas canvas;
    draw_shape(canvas, CircleShape{10, colors::green, 2}, {5, 6});
    draw_shape(canvas, RectShape{20, 30, colors::white, 1}, {7, 8});
    ASSERT_EQ(canvas.ops.size(), 2u);
    EXPECT_EQ(canvas.ops[0].radius, 10);
    EXPECT_EQ(canvas.ops[0].width, 2);
    EXPECT_EQ(canvas.ops[0].a, (Vec2{5, 6}));
    EXPECT_EQ(canvas.ops[1].box, (RectF{7, 8, 20, 30}));
    EXPECT_EQ(canvas.ops[1].width, 1);
}

namespace {
struct Dot : EuclideanObject {
    // Starts without an angle. As position() hands out a reference to p, an angle set on p later
    // reaches the drawing code.
    Position p{0, 0};
    Position& position() override { return p; }
};
}  // namespace

TEST(Primitives, DefaultSymbolIsADotAndAHeadingStrokeOnlyWithAHeading) {
    Dot stone;
    DrawEntries entries;
    stone.get_drawing_functions(5, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::get<CircleShape>(entries[0].shape).radius, 10);
    EXPECT_EQ(entries[0].layer, "objects");

    stone.p.angle = 45;
    entries.clear();
    stone.get_drawing_functions(50, entries);  // fixed pixels at every zoom
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(std::get<CircleShape>(entries[0].shape).radius, 10);
    EXPECT_EQ(std::get<AngledLine>(entries[1].shape).length, 20);
    EXPECT_EQ(std::get<AngledLine>(entries[1].shape).angle, 45);
}

TEST(FrameClock, FirstFrameIsOneFrameLongAndSlowFramesShowInDt) {
    FakeClock clock;
    FrameClock frames(clock, 25);
    clock.advance(30);  // a long stay on the start screens
    frames.start();
    // At 25 frames a second a frame lasts 1000 / 25 = 40 ms; the 30 s before start() must not
    // count.
    EXPECT_EQ(frames.tick(), 40);
    clock.advance(0.010);
    EXPECT_EQ(frames.tick(), 40);  // waits the rest of the frame
    clock.advance(0.125);
    EXPECT_EQ(frames.tick(), 125);  // a slow frame is not shortened
}
