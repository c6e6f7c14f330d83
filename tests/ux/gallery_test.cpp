/*
 * Drives the drone gallery through key presses and reads the result from the drawn canvas, the set
 * of drone classes and the status bar. The menu shows one class at a time, chosen by an index that
 * Tab moves on. Built-in classes are read-only, while a clone gets keys that change or delete it.
 * After a key press the canvas is stale until redraw runs, so text checks need a redraw first,
 * whereas height and index can be read directly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "drone_set.h"
#include "game.h"
#include "ux/menu.h"
#include "ux/submenus/gallery_submenu.h"
#include "ux_fixture.h"

class Gallery : public UxTest {
protected:
    GallerySubmenu& gallery() { return *ux().menus->submenu_gallery; }
    DroneSet& set() { return game().own_drone_set; }
    int height() { return gallery().group()->height(); }
    // Opens the gallery and draws it.
    void show() {
        // G is pressed only when no submenu is open, so show can also follow an opening by key.
        if (!game().active_submenu) press(keys::letter('G'));
        ASSERT_EQ(game().active_submenu, &gallery());
        redraw();
    }
};

TEST_F(Gallery, FirstOpeningShowsTheFirstBuiltInClassReadOnly) {
    show();
    // Ten rows of 16 pixels and 16 more for the frame: 10 * 16 + 16 = 176.
    EXPECT_EQ(height(), 176);
    EXPECT_EQ(rects_at({30, 30, 300, 176}).size(), 1u);
    EXPECT_TRUE(canvas().has_text(" Drone gallery"));
    const char* rows[] = {"Back",
                          "Next drone",
                          "Clone drone",
                          "----------",
                          "Peon",
                          "Price: 5166 points",
                          "Warhead strength: 50000",
                          "Durability: 1000",
                          "Target detection distance: 20 m",
                          "Max. speed: 10 m/s"};
    for (const char* row : rows) EXPECT_TRUE(canvas().has_text(row)) << row;
    // The tenth row has index 9, so it lies nine row heights below the 12-pixel title strip.
    EXPECT_EQ(canvas().find_text("Max. speed: 10 m/s")->a, (Vec2{34, 30 + 12 + 16 * 9}));
    EXPECT_FALSE(canvas().has_text("Delete drone"));
}

TEST_F(Gallery, TabWrapsAndThePositionSurvivesClosing) {
    // Tab moves from the first class to the second; closing and reopening must not reset that.
    press_all({keys::letter('G'), keys::Tab});
    press(keys::Escape);
    show();
    EXPECT_TRUE(canvas().has_text("Sprinter"));
    // There are six built-in classes, so five steps from index 1 reach 0 again.
    for (int k = 0; k < 5; ++k) press(keys::Tab);
    redraw();
    EXPECT_TRUE(canvas().has_text("Peon")) << "Tab on the last class shows the first again";
}

TEST_F(Gallery, CloneIsShownAtOnceAndItsSettersChangeThePrice) {
    show();
    press(keys::letter('C'));
    ASSERT_EQ(set().classes.size(), 7u);
    // A clone is appended, so after six built-in classes it gets index 6, and the gallery jumps
    // there.
    EXPECT_EQ(gallery().drone_index, 6u);
    // One row taller than for a built-in class, 11 * 16 + 16, because of the delete row.
    EXPECT_EQ(height(), 192);
    redraw();
    EXPECT_TRUE(canvas().has_text(set().classes[6]->class_name()));
    EXPECT_TRUE(canvas().has_text("Delete drone"));
    EXPECT_TRUE(canvas().has_text("Price: 5166 points"));
    const CanvasOp* warhead = canvas().find_text("Warhead strength");
    ASSERT_NE(warhead, nullptr);
    // In an editable class the value is a text of its own, 150 pixels right of its label.
    EXPECT_EQ(canvas().find_text("50000")->a, (warhead->a + Vec2{150, 0}));
    EXPECT_EQ(canvas().find_text("50000")->color, colors::red);
    EXPECT_TRUE(canvas().has_text("Max. speed: 10 m/s"));
    // The clone is written to disk as soon as it is made, before any setter is used.
    EXPECT_TRUE(std::filesystem::exists(set().classes[6]->get_filename(set().drones_dir)));

    press(keys::letter('A'));
    // One press adds 1000 to the warhead, which raises the price from 5166 to 5200.
    EXPECT_EQ(set().classes[6]->detonation_damage(), 51000);
    EXPECT_EQ(set().classes[0]->detonation_damage(), 50000) << "the parent is not changed";
    redraw();
    EXPECT_TRUE(canvas().has_text("Price: 5200 points"));
    EXPECT_TRUE(canvas().has_text("51000"));
}

TEST_F(Gallery, SettersKeepTheirLimits) {
    show();
    for (int k = 0; k < 3; ++k) press(keys::Tab);  // Falcon: durability 50
    press(keys::letter('C'));
    // Kept in a variable because back() will name another class once the second clone is appended.
    const DroneClassPtr falcon_clone = set().classes.back();
    press(keys::letter('W'));
    // The result is clamped after the step, so a start value of 50, below the minimum, goes up to
    // 100.
    EXPECT_EQ(falcon_clone->max_damage(), 100) << "the lowering key raised the value to the minimum";
    press(keys::letter('E'));
    press(keys::letter('D'));
    EXPECT_EQ(falcon_clone->detect_distance(), 100);

    press(keys::Tab);  // the first class again, then Bobby: warhead 100000
    // With seven classes and the first clone at index 6, one Tab wraps to 0 and two more reach
    // index 2.
    press_all({keys::Tab, keys::Tab, keys::letter('C')});
    const DroneClassPtr bobby_clone = set().classes.back();
    EXPECT_NE(bobby_clone, falcon_clone);
    press(keys::letter('A'));
    // Already at the upper limit: a step of 1000 is cut back to 100000.
    EXPECT_EQ(bobby_clone->detonation_damage(), 100000);
    press(keys::letter('E'));
    EXPECT_EQ(bobby_clone->detect_distance(), 10);
}

TEST_F(Gallery, DeleteShowsTheFirstClassAgain) {
    show();
    press_all({keys::letter('C'), keys::letter('X')});
    EXPECT_EQ(set().classes.size(), 6u);
    EXPECT_EQ(gallery().drone_index, 0u);
    EXPECT_EQ(height(), 176);
    redraw();
    EXPECT_TRUE(canvas().has_text("Peon"));
    EXPECT_FALSE(canvas().has_text("Delete drone"));
    // The gallery now shows a built-in class, for which the delete key does nothing.
    press(keys::letter('X'));
    EXPECT_EQ(set().classes.size(), 6u);
}

TEST_F(Gallery, CloneAtTheLimitShowsTheLastClass) {
    while (set().classes.size() < DroneSet::MAX_LIST_LENGTH) set().clone(set().classes[0]);
    show();
    // Nothing is added at the limit, but the index still moves to the last class, 29.
    press(keys::letter('C'));
    EXPECT_EQ(set().classes.size(), 30u);
    EXPECT_EQ(gallery().drone_index, 29u);
    EXPECT_EQ(game().status_bar.messages().front().message,
              "You have reached maximum of 30 drone classes. Delete some old ones to add new.");
    redraw();
    EXPECT_TRUE(canvas().has_text(set().classes[29]->class_name()));
}
