/*
 * Presses keys on single Indicator and KbSwitch items and checks the stored setting, the returned
 * answer and what the item draws. The settings are closures over local variables, so a test can
 * change or inspect the value behind an item's back. The usual path is press_on, then a cleared
 * canvas, then draw, because the canvas keeps recording until cleared.
 */
#include "ux/switches.h"

#include <gtest/gtest.h>

#include <optional>

#include "ux_fixture.h"

namespace {

// A number that refuses values outside an optional range, as the scene and the screen do.
struct Target {
    double value;
    // Empty means that every value is taken. Otherwise both bounds are inclusive: with 1 to 10, 10
    // is stored and 11 is refused.
    std::optional<std::pair<double, double>> accepted;

    // Both closures capture this, so the Target must stay in place and outlive the item that uses
    // the setting.
    NumberSetting setting() {
        return {[this] { return std::optional<double>(value); },
                [this](double v) {
                    // A refusal returns before the write, so the old value stays whole.
                    if (accepted && (v < accepted->first || v > accepted->second)) return false;
                    value = v;
                    return true;
                }};
    }
};

}  // namespace

using Switches = UxTest;

TEST_F(Switches, IndicatorStepsWithinLimitsAndRefusals) {
    const Key lower = keys::letter('Q'), raise = keys::letter('A');
    struct Case {
        const char* what;
        // Each case sets either step, which is added or subtracted, or factor, which multiplies or
        // divides.
        std::optional<double> step;
        std::optional<double> factor;
        bool integers;
        std::optional<double> min, max;
        std::optional<std::pair<double, double>> accepted;
        double start;
        Key key;
        double expected;
        const char* shown;
    } cases[] = {
        {"durability 50 lowered jumps up to the minimum", 100, {}, true, 100, 2000, {}, 50, lower, 100, "100"},
        {"warhead at the maximum stays", 1000, {}, true, 1000, 100000, {}, 100000, raise, 100000, "100000"},
        {"warhead at the minimum stays", 1000, {}, true, 1000, 100000, {}, 1000, lower, 1000, "1000"},
        {"detection distance at 10 stays", 10, {}, true, 10, 500, {}, 10, lower, 10, "10"},
        {"warhead raised by a step", 1000, {}, true, 1000, 100000, {}, 50000, raise, 51000, "51000"},
        {"a fraction is cut to a whole number", 100, {}, true, {}, {}, {}, 50.7, raise, 150, "150"},
        {"swarm size 10 raised is refused", 1, {}, true, {}, {}, std::pair{1.0, 10.0}, 10, raise, 10, "10"},
        {"swarm size 1 lowered is refused", 1, {}, true, {}, {}, std::pair{1.0, 10.0}, 1, lower, 1, "1"},
        {"zoom 5 raised", {}, 1.5, false, {}, {}, {}, 5, raise, 7.5, "7.5"},
        {"zoom 5 lowered", {}, 1.5, false, {}, {}, {}, 5, lower, 5 / 1.5, "3.3"},
    };
    // Limits clamp while a refusal keeps the old value: 50 - 100 = -50 becomes the minimum 100,
    // but 10 + 1 = 11 is turned down by the target and leaves 10. In the fraction case 50.7 + 100
    // ends at 150, where rounding would give 151. Zoom 5 / 1.5 is stored in full and only its text
    // is shortened to 3.3.
    for (const auto& c : cases) {
        Target target{c.start, c.accepted};
        // The first key of the pair lowers and the second raises.
        Indicator indicator({lower, raise}, "Value", target.setting(), c.step, c.factor, c.integers);
        indicator.min_value = c.min;
        indicator.max_value = c.max;
        EXPECT_FALSE(press_on(indicator, c.key)) << c.what << ": an indicator never answers true";
        EXPECT_DOUBLE_EQ(target.value, c.expected) << c.what;
        canvas().clear();
        indicator.draw(ux(), {0, 0});
        EXPECT_TRUE(canvas().has_text(c.shown)) << c.what;
    }
}

TEST_F(Switches, IndicatorDrawsCapsLabelAndRedValue) {
    Target target{3, {}};
    Indicator indicator({keys::Down, keys::Up}, "Swarmsize", target.setting(), 1);
    canvas().clear();
    indicator.draw(ux(), {32, 100});
    // Offsets are from the draw position (32, 100): caps at x + 0 and x + 40, both 2 down, the
    // label at x + 80 and the value at x + 150.
    EXPECT_EQ(rects_at({32, 102, 36, 14}).size(), 2u);
    EXPECT_EQ(rects_at({72, 102, 36, 14}).size(), 2u);
    // ASSERT rather than EXPECT, since the next line dereferences the pointer.
    ASSERT_NE(canvas().find_text("Swarmsize"), nullptr);
    EXPECT_EQ(canvas().find_text("Swarmsize")->a, (Vec2{112, 100}));
    ASSERT_NE(canvas().find_text("3"), nullptr);
    EXPECT_EQ(canvas().find_text("3")->a, (Vec2{182, 100}));
    EXPECT_EQ(canvas().find_text("3")->color, colors::red);
}

TEST_F(Switches, IndicatorWithoutTargetIgnoresItsKeys) {
    int writes = 0;
    Indicator indicator({keys::Down, keys::Up}, "None",
                        NumberSetting{[] { return std::optional<double>(); },
                                      [&writes](double) {
                                          ++writes;
                                          return true;
                                      }},
                        1);
    // Taken before the press; press_on moves the clock on, so an accepted key would leave a
    // different time here.
    double lockout_start = keyboard.last_event;
    EXPECT_FALSE(press_on(indicator, keys::Up));
    EXPECT_EQ(writes, 0);
    // The key was not even asked for, so no lockout started.
    EXPECT_EQ(keyboard.last_event, lockout_start);
    canvas().clear();
    indicator.draw(ux(), {0, 0});
    // The whole list is compared in drawing order, so a stray value text after the label would
    // fail.
    EXPECT_EQ(canvas().texts(), (std::vector<std::string>{"\u2193", "\u2191", "None"}));
}

TEST_F(Switches, SwitchFlipsItsSettingAndShowsIt) {
    bool setting = false;
    KbSwitch grid("Grid 10x10", keys::letter('R'), BoolSetting::of(setting));
    // Expects the fill first and the one-pixel outline second at the same place, and returns the
    // fill colour, which tells on from off. A missing rectangle makes at() throw instead of
    // reading past the end.
    auto box_fill = [this](double x, double y) {
        auto boxes = rects_at({x + 35, y + 2, 100, 16});
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes.at(1).color, (Color{200, 200, 200}));
        EXPECT_EQ(boxes.at(1).width, 1);
        return boxes.at(0).color;
    };
    canvas().clear();
    grid.draw(ux(), {2, 10});
    EXPECT_EQ(box_fill(2, 10), (Color{20, 20, 20}));
    EXPECT_EQ(canvas().find_text("Grid 10x10")->color, (Color{200, 200, 200}));
    EXPECT_EQ(canvas().find_text("Grid 10x10")->a, (Vec2{42, 12}));
    // The key cap is drawn last, over the box's first column.
    EXPECT_EQ(canvas().ops.back().kind, CanvasOp::text);
    EXPECT_EQ(canvas().ops.back().str, "R");

    // Unlike an indicator, a switch answers true to its key.
    EXPECT_TRUE(press_on(grid, keys::letter('R')));
    EXPECT_TRUE(setting);
    canvas().clear();
    grid.draw(ux(), {2, 10});
    EXPECT_EQ(box_fill(2, 10), (Color{0, 128, 0}));
    EXPECT_EQ(canvas().find_text("Grid 10x10")->color, colors::black);

    // A change made elsewhere shows at the next draw.
    setting = false;
    // Without this the earlier green box would still be recorded, and box_fill would find four
    // rectangles and return the old colour.
    canvas().clear();
    grid.draw(ux(), {2, 10});
    EXPECT_EQ(box_fill(2, 10), (Color{20, 20, 20}));
}

TEST_F(Switches, SwitchWithoutTargetDrawsOffAndChangesNothing) {
    bool* target = nullptr;
    // The closure holds target by reference and is asked again on use, so the pointer may be null
    // now and set later.
    KbSwitch none("Layer", keys::letter('X'), BoolSetting::through([&target] { return target; }));
    EXPECT_TRUE(press_on(none, keys::letter('X'))) << "the key still counts as accepted";
    canvas().clear();
    none.draw(ux(), {0, 0});
    EXPECT_EQ(rects_at({35, 2, 100, 16}).at(0).color, (Color{20, 20, 20}));

    bool value = true;
    // The same switch picks up the new target without being rebuilt, and one press turns true into
    // false.
    target = &value;
    EXPECT_TRUE(press_on(none, keys::letter('X')));
    EXPECT_FALSE(value);
}
