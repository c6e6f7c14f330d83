/*
 * Checks how damageable objects and pieces of scenery behave on their own, with no game or scene
 * around them. The tests build objects straight from coordinates, change damage or visibility
 * where that matters, and compare texts, numbers and draw entries with expected values. Drawing
 * fills a DrawEntries list handed in by the test, so shapes, offsets and layers can be compared
 * without a screen. Random sizes come from a scripted source where the exact draws matter and from
 * a seeded one where the range does.
 */
#include <gtest/gtest.h>

#include <set>

#include "random.h"
#include "scene/objects/borderstone.h"
#include "scene/objects/damageable.h"
#include "scene/objects/rectangle.h"
#include "scene/objects/tree.h"
#include "support/scripted_random.h"

namespace {

// A plain damageable object standing at a point.
class Target : public DamageableObject {
public:
    // The maximum is an argument so that a test can pick one that gives round percentages.
    Target(double x, double y, double max) : DamageableObject(Position(x, y)), max_(max) {}
    double max_damage() const override { return max_; }
    std::string text() const override { return "Target"; }

private:
    double max_;
};

TEST(DamageableObjectTest, BlastDamageFallsOffWithTheSquareOfTheDistanceBeyondOneMetre) {
    struct Case {
        double distance;
        double expected;
    };
    Target target(0, 0, 1000);
    // Beyond one metre the damage is divided by the squared distance: 50000 / 4 = 12500 at 2 m and
    // 50000 / 100 = 500 at 10 m. From 0 to 1 m the full value holds, so a distance of 0 causes no
    // division by zero.
    for (Case c : {Case{0, 50000}, Case{0.5, 50000}, Case{1, 50000}, Case{2, 12500}, Case{10, 500}}) {
        Borderstone source(c.distance, 0);
        EXPECT_DOUBLE_EQ(target.get_expected_damage(source, 50000), c.expected) << "at " << c.distance << " m";
    }
    // Continuous at one metre: just past it the damage is only a hair lower.
    Borderstone just_past(1.000001, 0);
    // 50000 / 1.000001² is about 49999.9, a drop of 0.1; a tolerance of 0.2 admits that but not a
    // jump at the limit.
    EXPECT_NEAR(target.get_expected_damage(just_past, 50000), 50000, 0.2);
    EXPECT_LT(target.get_expected_damage(just_past, 50000), 50000);
}

TEST(DamageableObjectTest, HealthTextsRoundUpAndAWreckShowsOnlyWreck) {
    struct Case {
        double max;
        double damage;
        std::vector<std::string> texts;
    };
    // Rounding up turns 99.9% into 100% and 0.05% into 1%, so an object with any health left does
    // not read 0%. From the maximum on, position and health give way to the one word, also when
    // the damage overshoots.
    for (const Case& c : {Case{1000, 0, {"[3, -4]", "Health: 100%"}}, Case{1000, 1, {"[3, -4]", "Health: 100%"}},
                          Case{1000, 999.5, {"[3, -4]", "Health: 1%"}},
                          Case{500, 5, {"[3, -4]", "Health: 99%"}},  // not 100% by rounding noise
                          Case{1000, 1000, {"wreck"}}, Case{1000, 5000, {"wreck"}}}) {
        Target target(3, -4, c.max);
        target.damage = c.damage;
        EXPECT_EQ(target.get_texts(), c.texts) << c.damage << " of " << c.max;
    }
    Target target(0, 0, 1000);
    // The damage field accepts more than the maximum; without a floor the share left would be
    // -400%.
    target.damage = 5000;
    EXPECT_DOUBLE_EQ(target.health_percentage(), 0);
    EXPECT_EQ(target.health_percentage_string(), "0%");
}

TEST(DamageableObjectTest, AWreckIsDrawnAsACrossInsteadOfTheDot) {
    Target target(0, 0, 100);
    DrawEntries alive;
    target.get_drawing_functions(5, alive);
    ASSERT_EQ(alive.size(), 1u);  // no heading: the dot only
    EXPECT_TRUE(std::holds_alternative<CircleShape>(alive[0].shape));

    // Damage equal to the maximum is enough to make a wreck; it need not exceed it.
    target.damage = 100;
    DrawEntries wreck;
    target.get_drawing_functions(5, wreck);
    ASSERT_EQ(wreck.size(), 2u);
    // std::get throws if the entry holds another shape, so these lines check the type as well. The
    // two lines are the diagonals of one square centred on the object.
    auto first = std::get<LineShape>(wreck[0].shape);
    auto second = std::get<LineShape>(wreck[1].shape);
    EXPECT_EQ(first.start, (Vec2{-10, -10}));
    EXPECT_EQ(first.end, (Vec2{10, 10}));
    EXPECT_EQ(second.start, (Vec2{-10, 10}));
    EXPECT_EQ(second.end, (Vec2{10, -10}));
    EXPECT_EQ(wreck[0].layer, "objects");
    EXPECT_EQ(wreck[0].offset, (Vec2{0, 0}));
}

TEST(SceneryTest, SeenOnceStaysVisibleOnlyForKindsThatAreSeenForever) {
    Tree tree(0, 0, 0.2, 3);
    // The scripted source dies when the lambda returns, so the object has to take its size while
    // it is being constructed.
    RandomUnknownObject unknown_rect = [] {
        ScriptedRandom r;
        return RandomUnknownObject(0, 0, r);
    }();
    Rectangle plain(0, 0, 5, 5);
    Target target(0, 0, 10);
    for (SceneObject* o : std::vector<SceneObject*>{&tree, &unknown_rect, &plain, &target}) {
        EXPECT_FALSE(o->visible()) << o->text();
        // Shown once, then hidden: the kinds that are seen forever ignore the second call.
        o->set_visible(true);
        o->set_visible(false);
    }
    EXPECT_TRUE(tree.visible());
    EXPECT_TRUE(unknown_rect.visible());
    EXPECT_FALSE(plain.visible());
    EXPECT_FALSE(target.visible());
}

TEST(SceneryTest, BorderstoneIsVisibleFromTheStartAndShowsOnlyItsDot) {
    Borderstone stone(1000, 0);
    EXPECT_TRUE(stone.visible());
    stone.set_visible(false);
    EXPECT_TRUE(stone.visible());
    EXPECT_EQ(stone.text(), "");
    EXPECT_TRUE(stone.get_texts().empty());
    DrawEntries entries;
    stone.get_drawing_functions(5, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::get<CircleShape>(entries[0].shape), (CircleShape{10, Color{0, 200, 10}, 0}));
}

TEST(SceneryTest, RectangleRisesFromItsSouthWestCornerAndFollowsTheZoom) {
    Rectangle rect(3, -4, 5, 39);
    EXPECT_EQ(rect.get_texts(), std::vector<std::string>{"[3, -4, 5, 39]"});
    EXPECT_EQ(rect.text(), "Rectangle");
    EXPECT_EQ(rect.map_layer(), "geometry");
    EXPECT_EQ(rect.map_layer_for_name(), "entity_names");
    EXPECT_EQ(rect.position().angle, 0.0);
    DrawEntries entries;
    // At 2 pixels per metre 5 x 39 m becomes 10 x 78 pixels. Screen y grows downwards, so the
    // offset of -78 lifts the shape until its lower left corner sits on the position.
    rect.get_drawing_functions(2, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::get<RectShape>(entries[0].shape), (RectShape{10, 78, Color{100, 100, 100}, 1}));
    EXPECT_EQ(entries[0].offset, (Vec2{0, -78}));
    EXPECT_EQ(entries[0].layer, "geometry");
}

TEST(SceneryTest, UnknownObjectDrawsWidthThenHeightFromFiveToThirtyNine) {
    ScriptedRandom scripted;
    scripted.answers = {7, 31};
    RandomUnknownObject object(-2, 8, scripted);
    // Width and height have the same range, so only the order of the answers, 7 and then 31, tells
    // them apart below.
    EXPECT_EQ(scripted.calls, (std::vector<std::pair<int, int>>{{5, 39}, {5, 39}}));
    EXPECT_EQ(object.width(), 7);
    EXPECT_EQ(object.height(), 31);
    EXPECT_EQ(object.get_texts(), std::vector<std::string>{"[-2, 8, 7, 31]"});
    EXPECT_EQ(object.text(), "unknown_object");
    EXPECT_EQ(object.map_layer(), "objects");
    EXPECT_EQ(object.map_layer_for_name(), "static_object_names");

    // With a real random source both ends occur and 40 never does.
    SeededRandom random(3);
    std::set<double> sizes;
    // 4000 draws over 35 possible sizes make a missing end practically impossible, and the fixed
    // seed makes the result repeatable. The set is sorted, so its first and last elements are the
    // extremes.
    for (int i = 0; i < 2000; ++i) {
        RandomUnknownObject o(0, 0, random);
        sizes.insert(o.width());
        sizes.insert(o.height());
    }
    EXPECT_EQ(*sizes.begin(), 5);
    EXPECT_EQ(*sizes.rbegin(), 39);
}

TEST(SceneryTest, TreeDrawsItsTrunkThenItsCrownAsRings) {
    Tree tree(10, 20, 0.2, 3);
    EXPECT_EQ(tree.text(), "Tree");
    EXPECT_TRUE(tree.get_texts().empty());
    EXPECT_FALSE(tree.position().angle.has_value());
    DrawEntries entries;
    // At 10 pixels per metre the radii 0.2 m and 3 m become 2 and 30 pixels.
    tree.get_drawing_functions(10, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(std::get<CircleShape>(entries[0].shape), (CircleShape{2, Color{0, 70, 10}, 2}));
    EXPECT_EQ(std::get<CircleShape>(entries[1].shape), (CircleShape{30, Color{0, 70, 10}, 2}));
    EXPECT_EQ(entries[1].layer, "objects");
}

}  // namespace
