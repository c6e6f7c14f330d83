#include "scene/sight_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "random.h"
#include "scene/objects/scene_object.h"

namespace {

// An object that stays seen once seen, or not.
class Marker : public SceneObject {
public:
    Marker(double x, double y, bool forever) : SceneObject(Position{x, y, 0}), forever_(forever) {}
    bool seen_forever() const override { return forever_; }
    std::string text() const override { return "Marker"; }

private:
    bool forever_;
};

struct Eye {
    Position at;
    double range;
};

// The flags a plain comparison of every object with every eye gives, from the flags of the last frame.
std::vector<char> literal_flags(const std::vector<SceneObject*>& objects, const std::vector<Eye>& eyes) {
    std::vector<char> flags;
    for (const SceneObject* o : objects) {
        bool v = o->seen_forever() && o->visible();
        for (const Eye& eye : eyes)
            if (eye.at - o->position() <= eye.range) v = true;
        flags.push_back(v);
    }
    return flags;
}

}  // namespace

// Objects settle a batch at a time while the rest keep moving; every frame the grid must give the
// flags of the plain rule, both in shown() and in the objects themselves. The batches are large
// enough for the grid of settled objects to be made again now and then, and small enough for some
// to wait outside it for a few frames.
TEST(SightGridTest, SettlingObjectsAtAnyTimeKeepsThePlainRule) {
    SeededRandom random(11);
    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 3000; ++i) {
        double x = random.uniform_int(-1000, 1000), y = random.uniform_int(-1000, 1000);
        if (i % 97 == 0) x = std::numeric_limits<double>::quiet_NaN();  // nobody sees it
        markers.push_back(std::make_unique<Marker>(x, y, i % 3 == 0));
        objects.push_back(markers.back().get());
    }
    SightGrid grid;
    std::size_t settled = 0;
    int shown = 0, kept_by_memory = 0;
    for (int frame = 0; frame < 24; ++frame) {
        const std::size_t batch = frame % 3 == 0 ? 400 : 90;
        for (std::size_t end = std::min(objects.size(), settled + batch); settled < end; ++settled)
            grid.settle(static_cast<int>(settled), *objects[settled]);
        std::vector<Eye> eyes;
        for (int k = 0; k < 4; ++k)
            eyes.push_back({Position{double(random.uniform_int(-900, 900)), double(random.uniform_int(-900, 900)), 0},
                            double(random.uniform_int(20, 300))});
        // An eye exactly at the distance of a settled object, and one exactly at a moving one's.
        for (std::size_t i : {settled / 2, settled + 5}) {
            if (i >= objects.size()) continue;
            const Position& p = objects[i]->position();
            if (std::isfinite(p.x)) eyes.push_back({Position{p.x + 30, p.y + 40, 0}, 50});
        }

        const std::vector<char> expected = literal_flags(objects, eyes);
        grid.reset_and_build(objects);
        for (const Eye& eye : eyes) grid.reveal(eye.at, eye.range);
        grid.finish(objects);
        ASSERT_EQ(grid.shown(), expected) << "frame " << frame;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ASSERT_EQ(objects[i]->visible(), bool(expected[i])) << "frame " << frame << ", object " << i;
            shown += expected[i];
        }
        // The objects not yet settled move; the settled ones stay where they are.
        for (std::size_t i = settled; i < objects.size(); ++i) {
            objects[i]->position().x += random.uniform_int(-30, 30);
            objects[i]->position().y += random.uniform_int(-30, 30);
        }
        kept_by_memory = 0;
        for (const SceneObject* o : objects) {
            bool seen_now = false;
            for (const Eye& eye : eyes) seen_now = seen_now || eye.at - o->position() <= eye.range;
            kept_by_memory += o->visible() && !seen_now;
        }
    }
    EXPECT_EQ(settled, objects.size());
    EXPECT_GT(shown, 24 * 100) << "the frames must show a good share of the objects";
    EXPECT_GT(kept_by_memory, 100) << "objects seen for good must outlast their sighting";
}
