// scene.json as the battlefield reads it when it is made (the Scene constructor). Whatever it takes
// from the file, it writes back, and reading that again gives the same path and counts.

#include <vector>

#include "fuzz_support.h"
#include "io/json_file.h"
#include "scene/scene.h"
#include "support/world.h"

namespace {

struct Values {
    std::vector<Vec2> waypoints;
    int enemy_bases_count;
    int home_bases_count;
    bool operator==(const Values& o) const {
        // Checked first so that the index below stays inside both lists.
        if (waypoints.size() != o.waypoints.size()) return false;
        // The comparison is exact, with no tolerance: a coordinate has to survive the write and
        // the read unchanged, and a NaN would count as different.
        for (std::size_t i = 0; i < waypoints.size(); ++i)
            if (waypoints[i].x != o.waypoints[i].x || waypoints[i].y != o.waypoints[i].y) return false;
        return enemy_bases_count == o.enemy_bases_count && home_bases_count == o.home_bases_count;
    }
};

Values values_of(const Scene& scene) {
    return {scene.waypoint_collection.as_json(), scene.enemy_bases_count, scene.home_bases_count};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestWorld world(42, false);
    const std::filesystem::path file = world.game.services.data_dir / "scene.json";
    write_bytes(file, data, size);

    // Declared outside the block because it outlives the first Scene and is compared with the
    // second.
    Values first;
    {
        Scene scene(world.game);
        take_complaints(world.scene_log);
        first = values_of(scene);
        // Checked on what the fuzz input itself gave, so a file asking for 0 bases must not get
        // through with that count.
        expect(first.enemy_bases_count >= 1 && first.home_bases_count >= 1, "a base count below 1 was taken");
        scene.serialize();
        expect(take_complaints(world.scene_log) == 0, "writing scene.json complained");
    }
    const std::string written = read_text_file(file);
    {
        // The constructor reads the file the first Scene has just written, so a complaint here is
        // about the game's own output.
        Scene scene(world.game);
        expect(take_complaints(world.scene_log) == 0, "the game's own scene.json was refused");
        expect(values_of(scene) == first, "scene.json read back other values than were written");
        scene.serialize();
        expect(read_text_file(file) == written, "writing the same values twice gave two files");
    }
    std::filesystem::path bad = file;
    std::filesystem::remove(bad += ".bad");
    return 0;
}
