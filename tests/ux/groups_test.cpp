/*
 * Checks the building blocks of the control panels: framed groups, key triggers, key caps, text
 * rows and items placed at a fixed position. Drawing is checked against the operations recorded by
 * a test canvas, with exact pixel positions. Keys are checked through counters that the triggers
 * raise. A group lays its items out in order and offers a key to them in that same order, so the
 * item list decides both the picture and which item acts.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "settings.h"
#include "ux/images.h"
#include "ux/texts.h"
#include "ux/triggers/trigger.h"
#include "ux_fixture.h"

namespace {

// The trigger keeps a reference to the counter, so the counter must outlive it. Several triggers
// may share one counter when only the total matters.
std::unique_ptr<Trigger> counting_trigger(const char* name, Key key, int& count) {
    return std::make_unique<Trigger>(name, key, [&count] { ++count; });
}

}  // namespace

using Groups = UxTest;

TEST_F(Groups, GroupOfThreeTriggersIsFramedAndRowed) {
    int fired = 0;
    ControlGroup group("Program", items_of(counting_trigger("Help", keys::letter('H'), fired),
                                           counting_trigger("Quit", keys::letter('Q'), fired),
                                           counting_trigger("Drone gallery", keys::letter('G'), fired)));
    // Three rows of 16 pixels and 16 for the frame.
    EXPECT_EQ(group.height(), 64);
    EXPECT_EQ(group.width(), 220);

    canvas().clear();
    group.draw(ux(), {0, 104});
    const auto& ops = canvas().ops;
    ASSERT_GE(ops.size(), 3u);
    // The frame: outline, title strip, then the title with one leading blank on the strip colour.
    EXPECT_EQ(ops[0].kind, CanvasOp::rect);
    EXPECT_EQ(ops[0].box, (RectF{0, 104, 220, 64}));
    // A width of 1 draws an outline, while a width of 0 fills the box, as for the title strip
    // below.
    EXPECT_EQ(ops[0].width, 1);
    EXPECT_EQ(ops[0].color, settings::FRAME_COLOR);
    EXPECT_EQ(ops[1].box, (RectF{0, 104, 220, 12}));
    EXPECT_EQ(ops[1].width, 0);
    EXPECT_EQ(ops[2].kind, CanvasOp::text);
    EXPECT_EQ(ops[2].str, " Program");
    EXPECT_EQ(ops[2].a, (Vec2{0, 104}));
    EXPECT_EQ(ops[2].background, settings::FRAME_COLOR);
    EXPECT_EQ(ops[2].color, settings::FRAME_TEXT_COLOR);

    // Rows at y 116, 132 and 148: the label 40 pixels right of the row and 2 down, the cap below it.
    const char* labels[] = {"Help", "Quit", "Drone gallery"};
    for (int k = 0; k < 3; ++k) {
        double row_y = 116 + 16 * k;
        const CanvasOp* label = canvas().find_text(labels[k]);
        ASSERT_NE(label, nullptr) << labels[k];
        EXPECT_EQ(label->a, (Vec2{42, row_y + 2}));
        EXPECT_EQ(label->font, 2);
        EXPECT_EQ(label->color, settings::UX_TEXT_COLOR);
        auto caps = rects_at({2, row_y + 2, 36, 14});
        ASSERT_EQ(caps.size(), 2u) << "filled cap and its outline";
        EXPECT_EQ(caps[0].color, (Color{40, 40, 40}));
        EXPECT_EQ(caps[0].width, 0);
        EXPECT_EQ(caps[1].color, (Color{220, 220, 220}));
        EXPECT_EQ(caps[1].width, 1);
        EXPECT_EQ(caps[0].corner_radius, 3);
        EXPECT_EQ(caps[1].corner_radius, 3);
    }
    // Drawing must not fire any trigger.
    EXPECT_EQ(fired, 0);
}

TEST_F(Groups, KeyCapCentresItsLabel) {
    // The recording canvas measures 7 pixels per character in font 2.
    struct Case {
        Key key;
        const char* label;
        // Expected left edge of the label. The cap is 36 pixels wide, so three characters of 7
        // pixels leave (36 - 21) / 2 = 7.5 on each side, and one character leaves 14.5.
        double x;
    } cases[] = {{keys::Return, "RET", 10 + 7.5},
                 {keys::F(10), "F10", 10 + 7.5},
                 {keys::letter('a'), "A", 10 + 14.5},
                 {keys::Escape, "ESC", 10 + 7.5}};
    for (const auto& c : cases) {
        canvas().clear();
        KeyImage(ux().keyname(c.key)).draw(ux(), {10, 50});
        const CanvasOp* label = canvas().find_text(c.label);
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label->a, (Vec2{c.x, 52})) << c.label;
        EXPECT_EQ(label->font, 2);
    }
}

TEST_F(Groups, InvisibleTriggersTakeNoRowButStillFire) {
    int hidden = 0;
    MenuItems items;
    // Only these eight texts count towards the height; the five invisible triggers below add
    // nothing.
    for (int k = 0; k < 8; ++k) items.push_back(std::make_unique<Text>("row " + std::to_string(k)));
    const Key hidden_keys[] = {keys::Left, keys::Right, keys::Up, keys::Down, keys::Space};
    for (Key key : hidden_keys) items.push_back(std::make_unique<InvisibleTrigger>(key, [&hidden] { ++hidden; }));
    ControlGroup group("Unit", std::move(items));
    EXPECT_EQ(group.height(), 8 * 16 + 16);

    for (Key key : hidden_keys) EXPECT_TRUE(press_on(group, key));
    EXPECT_EQ(hidden, 5);
    // A key that no item knows is reported as not accepted, and no counter moves.
    EXPECT_FALSE(press_on(group, keys::letter('z')));
    EXPECT_EQ(hidden, 5);
}

TEST_F(Groups, OfTwoKeysHeldTogetherTheEarlierItemActs) {
    int first = 0, second = 0;
    ControlGroup group("G", items_of(counting_trigger("first", keys::letter('M'), first),
                                     counting_trigger("second", keys::letter('P'), second)));
    // Lets time pass so that the key lockout does not swallow the first press.
    world.clock.advance(0.25);
    // Pressed in the reverse of the item order, which shows that the position in the group decides
    // and not which key went down first.
    world.window.keys_.press(keys::letter('P'));
    world.window.keys_.press(keys::letter('M'));
    EXPECT_TRUE(group.test_key(keyboard));
    EXPECT_FALSE(group.test_key(keyboard)) << "the lockout keeps the second key out";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(Groups, EmptyTextKeepsItsRow) {
    int unused = 0;
    ControlGroup group("G", items_of(std::make_unique<Text>([] { return std::string(); }),
                                     counting_trigger("after", keys::letter('a'), unused)));
    // Two rows, the empty one included: 2 * 16 + 16.
    EXPECT_EQ(group.height(), 48);
    canvas().clear();
    group.draw(ux(), {0, 0});
    const CanvasOp* label = canvas().find_text("after");
    ASSERT_NE(label, nullptr);
    // Below the title strip and the empty row: 12 + 16 + 2 = 30.
    EXPECT_EQ(label->a, (Vec2{42, 30}));
}

TEST_F(Groups, TextsAreWorkedOutAtEveryDraw) {
    int n = 1;
    // Holds n by reference, so a change to n shows at the next draw without touching the text
    // object.
    Text text([&n] { return "value " + std::to_string(n); });
    canvas().clear();
    text.draw(ux(), {10, 20});
    n = 2;
    text.draw(ux(), {10, 20});
    EXPECT_EQ(canvas().texts(), (std::vector<std::string>{"value 1", "value 2"}));
    EXPECT_EQ(canvas().find_text("value 2")->a, (Vec2{12, 20}));
}

TEST_F(Groups, ValueDisplayNeedsAThreeLetterName) {
    EXPECT_THROW(ValueDisplay("LO", [] { return std::string("1"); }), std::invalid_argument);
    EXPECT_THROW(ValueDisplay("LOOP", [] { return std::string("1"); }), std::invalid_argument);
    try {
        ValueDisplay("ab", [] { return std::string(); });
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Name must be 3 characters long");
    }
    // The name may be given in small letters and is drawn in capitals.
    ValueDisplay display("lop", [] { return std::string("17"); });
    canvas().clear();
    display.draw(ux(), {0, 0});
    ASSERT_NE(canvas().find_text("LOP: 17"), nullptr);
    EXPECT_EQ(canvas().find_text("LOP: 17")->a, (Vec2{2, 0}));
}

TEST_F(Groups, PlacedObjectYieldingNothingDrawsNothingAndTakesNoKeys) {
    int fired = 0;
    auto trigger = counting_trigger("t", keys::letter('a'), fired);
    MenuItem* current = nullptr;
    // The function is asked again at each draw and each key test, so changing current is enough to
    // swap the item shown. The trigger itself stays owned by the test.
    ObjectAtPosition placed([&current] { return current; }, {5, 6});
    canvas().clear();
    placed.draw(ux());
    EXPECT_TRUE(canvas().ops.empty());
    world.clock.advance(0.25);
    world.window.keys_.press(keys::letter('a'));
    EXPECT_FALSE(placed.test_key(keyboard));
    EXPECT_EQ(fired, 0);

    current = trigger.get();
    // The key is still held and the clock has not moved: the attempt with no item must not have
    // started a lockout.
    EXPECT_TRUE(placed.test_key(keyboard));
    EXPECT_EQ(fired, 1);
    placed.draw(ux());
    ASSERT_NE(canvas().find_text("t"), nullptr);
    // The trigger's usual label offset of 40 and 2, added to the place (5, 6).
    EXPECT_EQ(canvas().find_text("t")->a, (Vec2{45, 8}));
}
