// A drone class file as the drone set restores it at start (DroneSet::deserialize). The input is
// the file's base name, a line break, then the file's content. A class that is restored is written
// back through the game's writer, and restoring that file alone gives the same seven values.

#include <algorithm>
#include <optional>
#include <string>

#include "chassis/chassis.h"
#include "drone_set.h"
#include "fuzz_support.h"
#include "modes/mode.h"
#include "support/world.h"

namespace {

struct Values {
    std::string class_name;
    const ChassisKind* chassis_class;
    double detect_distance;
    double detonation_damage;
    double max_damage;
    std::optional<Key> spawn_key;
    const StrategyKind* strategy_after_spawn;
    // Chassis and strategy compare by address, so both sets must hand out the same object for the
    // same kind. A NaN in a double would make a class unequal even to itself.
    bool operator==(const Values&) const = default;
};

Values values_of(const DroneClass& c) {
    return {c.class_name(), c.chassis_class(), c.detect_distance(),      c.detonation_damage(),
            c.max_damage(), c.spawn_key(),     &c.strategy_after_spawn()};
}

// A name the file system can hold: no separator, no NUL, and room for ".json".
bool possible_file_name(const std::string& name) {
    // The 5 is the length of ".json": a name of 250 bytes just fits the limit of 255, one of 251
    // is turned away.
    return !name.empty() && name.size() + 5 <= 255 && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

void empty_folder(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and kept from input to input, so each run has to empty the folder and drain the
    // log itself, or it would see what an earlier input left.
    static TestWorld world(42, false);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    // Returning -1 tells libFuzzer to keep this input out of its corpus.
    if (line_end == std::string::npos) return -1;
    const std::string name = input.substr(0, line_end);
    if (!possible_file_name(name)) return -1;

    const std::filesystem::path dir = world.game.services.data_dir / "drones";
    empty_folder(dir);
    // For an input of "Bob", a line break and "{}", 6 bytes in all, line_end is 3: the content
    // starts at byte 4 and is 6 - 3 - 1 = 2 bytes long. With nothing after the break, an empty
    // file is written.
    write_bytes(dir / (name + ".json"), data + line_end + 1, size - line_end - 1);

    DroneSet set(world.game.status_bar, world.random, world.game_log, dir);
    // Counted before the folder is read, so growth by one means the file gave a class, which is
    // then taken from the back of the list.
    const std::size_t builtin = set.classes.size();
    set.deserialize();
    const std::size_t complaints = take_complaints(world.game_log);
    expect(set.classes.size() <= builtin + 1, "one file gave more than one class");
    if (set.classes.size() == builtin) {
        // No new class and no complaint is accepted only when a class already in the set has the
        // file's name.
        bool builtin_name = std::any_of(set.classes.begin(), set.classes.end(),
                                        [&](const DroneClassPtr& c) { return c->class_name() == name; });
        expect(builtin_name || complaints > 0, "a class file was skipped without a warning");
        return 0;
    }
    const DroneClassPtr restored = set.classes.back();
    expect(restored->user_defined(), "a restored class is not the player's");
    expect(restored->parent == set.builtins.TrackedRover, "a restored class does not derive from Peon");
    expect(is_safe_class_name(restored->class_name()), "a class with an unsafe name was restored");
    expect(restored->max_damage() > 0, "a class with no durability was restored");
    const Values first = values_of(*restored);

    // The input file goes first, so the second set can find only what the writer made.
    empty_folder(dir);
    expect(set.serialize_class(*restored), "a restored class could not be written back");
    expect(take_complaints(world.game_log) == 0, "writing a class file complained");
    const std::filesystem::path file = restored->get_filename(dir);
    const std::string written = read_text_file(file);

    DroneSet again(world.game.status_bar, world.random, world.game_log, dir);
    again.deserialize();
    expect(take_complaints(world.game_log) == 0, "the game's own class file was refused");
    expect(again.classes.size() == builtin + 1, "the game's own class file was not restored");
    expect(values_of(*again.classes.back()) == first, "a class file read back other values than were written");
    expect(again.serialize_class(*again.classes.back()), "a class could not be written a second time");
    expect(read_text_file(file) == written, "writing the same class twice gave two files");
    return 0;
}
