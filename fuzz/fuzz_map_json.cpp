// map.json as the map display reads it when the interface is built (the MapDisplay constructor).
// The layer switches it takes are written back and read again unchanged.

#include <vector>

#include "fuzz_support.h"
#include "io/json_file.h"
#include "support/world.h"
#include "ux/map_display.h"
#include "ux/ux.h"

namespace {

// The values stand in layer order, so two results are equal only if the count and each layer's
// switch agree.
std::vector<bool> switches(const MapDisplay& map) {
    std::vector<bool> visible;
    for (const auto& layer : map.layers) visible.push_back(layer.visible);
    return visible;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestWorld world;
    UX& ux = *world.game.ux_object;
    const std::filesystem::path file = world.game.services.data_dir / "map.json";
    // Has to come before the first MapDisplay, whose constructor reads the file.
    write_bytes(file, data, size);

    std::vector<bool> first;
    {
        MapDisplay map(ux);
        // Complaints about the fuzz input are allowed and dropped here, so that the log starts
        // empty for the zero checks that follow.
        take_complaints(world.game_log);
        expect(map.layers.size() == MapDisplay::layer_names.size(), "the layers changed");
        first = switches(map);
        map.serialize();
        expect(take_complaints(world.game_log) == 0, "writing map.json complained");
    }
    const std::string written = read_text_file(file);
    {
        MapDisplay map(ux);
        expect(take_complaints(world.game_log) == 0, "the game's own map.json was refused");
        expect(switches(map) == first, "map.json read back other switches than were written");
        map.serialize();
        expect(read_text_file(file) == written, "writing the same switches twice gave two files");
    }
    std::filesystem::path bad = file;
    // The += changes bad itself, giving map.json.bad. The folder outlives this input, so such a
    // file would still be there for the next one; removing a file that does not exist is no error.
    std::filesystem::remove(bad += ".bad");
    return 0;
}
