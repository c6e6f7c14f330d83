/*
 * Checks the on-screen instruments by comparing exact pixels, colours and texts: the value graph,
 * the grid, trail points, the status bar and angled lines. The plain tests build a Graph or
 * Statusbar alone and look at its stored values and output. The fixture tests get a new game for
 * each test, draw into its recording canvas and read back the recorded operations in drawing
 * order. The canvas gathers operations until it is cleared, so a test that counts them clears it
 * first. Expected pixels assume the 1920x1080 window and a starting zoom of 5 pixels per metre.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

#include "historicalposition.h"
#include "scene/scene.h"
#include "settings.h"
#include "snapshot/state_stream.h"
#include "ux/graph.h"
#include "ux/map_display.h"
#include "ux/screen.h"
#include "ux/statusbar.h"
#include "ux_fixture.h"

using Instruments = UxTest;

TEST(GraphValues, NegativeValueIsAProgrammingError) {
    Graph graph("Loop delta time");
    try {
        graph.add_value(-0.5);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "class Graph accepts only positive values, was -0.5");
    }
    // The rejected value must leave no trace, since a stored negative would later be drawn as a
    // bar. Zero is accepted, although the message speaks of positive values.
    EXPECT_TRUE(graph.values.empty());
    graph.add_value(0);
    EXPECT_EQ(graph.values.size(), 1u);
}

TEST(GraphValues, SixtyFirstValueDropsTheFirstAndTheMaximumFalls) {
    Graph graph("Loop delta time");
    graph.add_value(0.5);
    // With the 0.5 before it this makes exactly 60 values, so nothing has been dropped yet. The
    // values cycle through 0.01 to 0.07 and start at 0.02, because 1 % 7 + 1 is 2.
    for (int k = 1; k <= 59; ++k) graph.add_value(0.01 * (k % 7 + 1));
    EXPECT_EQ(graph.values.size(), 60u);
    EXPECT_EQ(graph.max_value, 0.5);
    graph.add_value(0.02);
    EXPECT_EQ(graph.values.size(), 60u);
    // The 0.5 has gone, so the first value of the cycle is now at the front and the maximum has to
    // be found again among the values left: 0.07.
    EXPECT_EQ(graph.values.front(), 0.01 * 2);
    EXPECT_DOUBLE_EQ(graph.max_value, 0.07);
}

TEST(GraphValues, TitleShowsTheShortestFormOfTheMaximum) {
    Graph graph("Loop delta time");
    // A graph without values prints a bare 0, while a whole maximum that came from a value gets a
    // decimal, as in 1.0.
    EXPECT_EQ(graph.title(), "Loop delta time (max: 0)");
    graph.add_value(0.04);
    EXPECT_EQ(graph.title(), "Loop delta time (max: 0.04)");
    graph.add_value(1);
    EXPECT_EQ(graph.title(), "Loop delta time (max: 1.0)");
}

TEST_F(Instruments, GraphBarsStandOnTheFrameBottom) {
    Graph graph("Loop delta time");
    graph.add_value(0.04);
    graph.add_value(0.02);
    graph.add_value(0.01);
    canvas().clear();
    graph.draw(ux(), {0, 20});
    auto rects = canvas().of(CanvasOp::rect);
    ASSERT_EQ(rects.size(), 5u) << "three bars, then the frame's outline and strip";
    const double column = 220.0 / 61;
    // Heights scale with the maximum: 0.02 of 0.04 gives half of 80, so the bar starts at 60 and
    // ends at 100 like the others. Left edges are cut to whole pixels, 3.6 to 3 and 7.2 to 7, and
    // the width of 4 leaves no gap between bars.
    const RectF bars[] = {{0, 20, 4, 80}, {std::trunc(column), 60, 4, 40}, {std::trunc(2 * column), 80, 4, 20}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rects[k].box, bars[k]) << k;
        EXPECT_EQ(rects[k].color, settings::GRAPH_COLOR);
    }
    EXPECT_EQ(rects[3].box, (RectF{0, 20, 220, 80}));
    EXPECT_EQ(canvas().texts().back(), " Loop delta time (max: 0.04)");
}

TEST_F(Instruments, GraphOfZerosDrawsOnlyItsFrame) {
    Graph graph("Loop delta time");
    graph.add_value(0);
    canvas().clear();
    graph.draw(ux(), {0, 20});
    // With a maximum of zero there is no scale to divide by, so no bar is expected, just the
    // outline and the strip.
    EXPECT_EQ(canvas().of(CanvasOp::rect).size(), 2u);
    EXPECT_TRUE(canvas().has_text(" Loop delta time (max: 0.0)"));
}

TEST_F(Instruments, GridFollowsTheZoomButNotTheMapCentre) {
    Grid& grid = game().grid;
    canvas().clear();
    grid.draw(ux());
    EXPECT_TRUE(canvas().ops.empty()) << "hidden at first";

    grid.visible = true;
    // The x of every vertical line on the 1920-pixel display.
    auto vertical_lines = [this, &grid] {
        // Without this the lines of the previous zoom or map position would still be in the set.
        canvas().clear();
        grid.draw(ux());
        std::set<double> xs;
        for (const auto& op : canvas().of(CanvasOp::line)) {
            EXPECT_EQ(op.color, settings::GRID_COLOR);
            // Equal x at both ends picks out the vertical lines. Lines beyond the display are
            // ignored, so the test does not fix how far past the edge the grid draws.
            if (op.a.x == op.b.x && op.a.x >= 0 && op.a.x <= 1920) xs.insert(op.a.x);
        }
        return xs;
    };
    // At zoom 5 the lines stand every 50 pixels through the panel centre x = 1280: metres -250 ... 120.
    std::set<double> expected;
    // The ends follow from the display: -250 m falls on x = 30 and 120 m on 1880, while one more
    // step either way gives -20 or 1930, both outside.
    for (int m = -250; m <= 120; m += 10) expected.insert(1280 + 5.0 * m);
    EXPECT_EQ(vertical_lines(), expected);

    // 333 is deliberately no multiple of 10: a grid tied to the map would move by 1665 pixels,
    // which is 15 pixels off the 50-pixel spacing, and the sets would differ.
    world.scene->map_position.x += 333;
    EXPECT_EQ(vertical_lines(), expected);

    ux().screen.set_pixels_per_meter(10);
    std::set<double> zoomed;
    for (int m = -120; m <= 60; m += 10) zoomed.insert(1280 + 10.0 * m);
    EXPECT_EQ(vertical_lines(), zoomed);
}

TEST_F(Instruments, TrailPointsShowOnlyOwnAndOnlyWithHistory) {
    Position centre(10, 20);
    HistoricalPosition own(Position(12, 18), false);
    HistoricalPosition enemy(Position(12, 18), true);
    canvas().clear();
    own.draw(ux(), centre);
    EXPECT_TRUE(canvas().ops.empty()) << "history is hidden at first";

    ux().map_display->get_layer("history")->visible = true;
    own.draw(ux(), centre);
    enemy.draw(ux(), centre);
    auto lines = canvas().of(CanvasOp::line);
    // Two lines are the one cross of the own point; the enemy point, drawn at the same place, must
    // add none.
    ASSERT_EQ(lines.size(), 2u);
    // (2, -2) m from the centre at zoom 5: pixel (1290, 550).
    EXPECT_EQ(lines[0].a, (Vec2{1288, 550}));
    // Each arm reaches 2 pixels from the centre. The y of 550 lies below the middle of the
    // display, 540, because metres grow upwards and pixels downwards.
    EXPECT_EQ(lines[0].b, (Vec2{1292, 550}));
    EXPECT_EQ(lines[1].a, (Vec2{1290, 548}));
    EXPECT_EQ(lines[1].b, (Vec2{1290, 552}));
    EXPECT_EQ(lines[0].color, (Color{100, 100, 255}));
}

TEST_F(Instruments, StatusBarStandsAtTheBottomOfTheDisplay) {
    EXPECT_EQ(ux().status_bar_position, (Vec2{0, 1080 - 28}));
    game().status_bar.message("first");
    game().status_bar.warning("second");
    redraw();
    ASSERT_TRUE(canvas().has_text("second"));
    // The newest line sits on the bar's own position, 1080 - 28 = 1052, and the older one 20
    // pixels above it.
    EXPECT_EQ(canvas().find_text("second")->a, (Vec2{5, 1052}));
    EXPECT_EQ(canvas().find_text("second")->font, 0);
    EXPECT_EQ(canvas().find_text("first")->a, (Vec2{5, 1032}));
}

TEST(StatusbarLog, KeepsTheFifteenNewestLinesAndEchoesOnlyPlainMessages) {
    using Write = void (Statusbar::*)(const std::string&);
    struct Case {
        const char* kind;
        Write write;
        Color color;
        bool echoed;
    } cases[] = {
        {"message", &Statusbar::message, colors::darkgreen, true},
        {"warning", &Statusbar::warning, colors::yellow, false},
        {"error", &Statusbar::error, colors::darkred, false},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Statusbar bar(out);
        std::string echo;
        // One line more than the bar keeps: after 15 the first is still the last entry, and the
        // sixteenth pushes it out.
        for (int i = 1; i <= 16; ++i) {
            std::string line = std::string(c.kind) + " " + std::to_string(i);
            (bar.*c.write)(line);
            echo += line + "\n";
            if (i == 15) {
                EXPECT_EQ(bar.messages().back().message, std::string(c.kind) + " 1") << c.kind;
            }
        }
        ASSERT_EQ(bar.messages().size(), 15u) << c.kind;
        for (int k = 0; k < 15; ++k) {
            EXPECT_EQ(bar.messages()[k].message, std::string(c.kind) + " " + std::to_string(16 - k)) << c.kind;
            EXPECT_EQ(bar.messages()[k].color, c.color) << c.kind;
        }
        // The echo holds all 16 lines, including the one the bar has dropped.
        EXPECT_EQ(out.str(), c.echoed ? echo : "") << c.kind;
    }
}

// A notice from outside the battle's rules shows among the battle's lines in the order they came,
// takes its place in the 15 lines shown, and is no part of the battle: a snapshot's walk leaves it
// out, and a battle restored into the bar shows it below the restored lines.
TEST(StatusbarNotices, ShowInTheirOrderButStayOutOfTheBattle) {
    std::ostringstream out;
    Statusbar bar(out);
    auto texts = [](const std::deque<Message>& lines) {
        std::vector<std::string> t;
        for (const Message& m : lines) t.push_back(m.message);
        return t;
    };
    bar.message("a");
    bar.warning("b");
    bar.notice("N");
    bar.error("c");
    EXPECT_EQ(texts(bar.shown()), (std::vector<std::string>{"c", "N", "b", "a"}));
    EXPECT_EQ(texts(bar.messages()), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(bar.shown()[1].color, Statusbar::WARNING_COLOR);
    EXPECT_EQ(out.str(), "a\n") << "a notice is not echoed as a message";
    // These 13 lines with "c" and "N" fill the 15 places, so "b" and "a" no longer show and the
    // notice is the last.
    for (int i = 0; i < 13; ++i) bar.message("m" + std::to_string(i));
    ASSERT_EQ(bar.shown().size(), 15u);
    EXPECT_EQ(bar.shown().back().message, "N") << "the oldest battle lines make room first";

    std::ostringstream out1;
    Statusbar kept(out1);
    kept.message("x");
    kept.notice("left out");
    kept.message("y");
    StateWriter writer;
    kept.walk(writer);
    std::ostringstream out2;
    Statusbar restored(out2);
    restored.notice("this run");
    const std::string bytes = writer.take_bytes();
    StateReader reader(bytes);
    // The same walk saves or restores depending on the stream it is given. The notice is already
    // in the bar here, which shows that restoring replaces the battle's lines without wiping
    // notices.
    restored.walk(reader);
    EXPECT_EQ(texts(restored.shown()), (std::vector<std::string>{"y", "x", "this run"}));
    restored.message("new");
    EXPECT_EQ(restored.shown().front().message, "new");
}

TEST_F(Instruments, AngledLineUsesScreenAngles) {
    canvas().clear();
    ux().draw_angled_line({100, 100}, 20, 0, colors::white);
    ux().draw_angled_line({100, 100}, 20, 90, colors::white);
    auto lines = canvas().of(CanvasOp::line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].a, (Vec2{100, 100}));
    // The ends come from sine and cosine, where the cosine of 90 degrees is not exactly zero,
    // hence the tolerance; the start is passed through and compared exactly.
    EXPECT_NEAR(lines[0].b.x, 120, 1e-9);
    EXPECT_NEAR(lines[0].b.y, 100, 1e-9);
    EXPECT_NEAR(lines[1].b.x, 100, 1e-9);
    EXPECT_NEAR(lines[1].b.y, 80, 1e-9) << "90 points up the screen";
}
