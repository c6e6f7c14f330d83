/*
 * Turns the less simple values of a battle's walk into numbers and back: bounded numbers, kinds,
 * and references to shared or scene-owned objects. Most methods serve both directions with the
 * same lines: a local copy of the field goes through put(), which writes it or replaces it,
 * check() judges it when reading, and the result is stored. The tables of drone classes and
 * waypoint lists fill in the same order on both sides, which is why a bare number is enough to
 * name an entry. set_battle() must come before anything that refers to the scene or the built-in
 * classes, and pointers read by object() stay null until resolve_objects() runs.
 */
#include "snapshot/state_archive.h"

#include <array>
#include <climits>

#include "base.h"
#include "chassis/chassis.h"
#include "modes/mode.h"
#include "paths/point_collection.h"
#include "rovers/rover.h"
#include "rovers/tracked.h"
#include "scene/objects/borderstone.h"
#include "scene/scene.h"

namespace {

// The chassis kinds by their number in a snapshot.
constexpr std::array<const ChassisKind*, 4> CHASSIS_KINDS{
    &chassis_kinds::SimpleChassis, &chassis_kinds::FastSimpleChassis, &chassis_kinds::SuperFastSimpleChassis,
    &chassis_kinds::HeavySimpleChassis};

// How an object reference names its object: its kind, then its index among the scene's objects of
// that kind.
enum ObjectKind : std::uint64_t { NO_OBJECT, DRONE, HOME_BASE, ENEMY_BASE, TERRAIN, BORDERSTONE, PATH };

// How a drone class reference names its class: none, one of the built-in ones, a record that
// follows in full, or (from FIRST_MET on) a record met before.
constexpr std::uint64_t NO_CLASS = 0;
constexpr std::uint64_t BUILTIN_CLASSES = 10;  // 1 to 10, in the order of builtin_classes()
constexpr std::uint64_t NEW_CLASS = 11;
// Records are numbered in the order they are met: the third one, at index 2, is written as 14.
constexpr std::uint64_t FIRST_MET = 12;

// How a waypoint list reference names its list: one that follows in full, or one met before.
constexpr std::uint64_t NEW_LIST = 0;

// Nested strategies and class records a reader takes: far more than the rules ever make.
constexpr int MAX_DEPTH = 32;

// The order here is part of the written state: a class is named by its index plus one, so
// FastTrackedRover at index 2 is written as 3. Reordering the list would make bytes already kept
// name other classes. The pointers lead into `b`, which must outlive the array.
std::array<const DroneClassPtr*, BUILTIN_CLASSES> builtin_classes(const BuiltinClasses& b) {
    return {&b.generic,     &b.TrackedRover,     &b.FastTrackedRover, &b.HeavyTrackedRover, &b.ObserverRover,
            &b.RunnerRover, &b.TransponderRover, &b.DroneViper,       &b.DronePiggy,        &b.DroneTango};
}

}  // namespace

// Goes from the class up through its parents. The first record that sets a chassis decides, even
// when it sets it to null, so a class that clears its parent's chassis answers false. A durability
// counts wherever in the line it stands.
bool class_builds_drones(const DroneClass& drone_class) {
    std::optional<bool> chassis;
    bool durability = false;
    for (const DroneClass* record = &drone_class; record; record = record->parent.get()) {
        if (!chassis && record->own.chassis_class) chassis = *record->own.chassis_class != nullptr;
        durability = durability || record->own.max_damage.has_value();
    }
    return chassis.value_or(false) && durability;
}

StateArchive::~StateArchive() = default;

void StateArchive::fail(const std::string& why) {
    if (reading_) throw SnapshotError(why + where());
    throw std::logic_error("cannot walk the battle: " + why);
}

void StateArchive::field(int& value) {
    std::int64_t wide = value;
    // The number travels as 64 bits and is narrowed only after the check, so 2147483648 is refused
    // instead of wrapping to a negative int.
    put(wide);
    check(wide >= INT_MIN && wide <= INT_MAX, "a number out of range");
    value = static_cast<int>(wide);
}

void StateArchive::field(long long& value) {
    std::int64_t wide = value;
    put(wide);
    value = wide;
}

void StateArchive::field(std::size_t& value) {
    std::uint64_t wide = value;
    put(wide);
    value = wide;
}

void StateArchive::seconds(std::optional<double>& value) {
    bool present = value.has_value();
    put(present);
    // The zero only makes room for the value: the call below overwrites it with the one read and
    // holds that to the bound.
    if (reading_) value = present ? std::optional<double>(0) : std::nullopt;
    if (value) seconds(*value);
}

void StateArchive::degrees(std::optional<double>& value) {
    bool present = value.has_value();
    put(present);
    if (reading_) value = present ? std::optional<double>(0) : std::nullopt;
    if (value) bounded(*value, MOST_DEGREES, "a heading out of range");
}

void StateArchive::field(Angle& value) {
    double degrees = value.value();
    put(degrees);
    // A heading is kept within one turn, which the reader holds it to.
    check(degrees >= 0 && degrees < 360, "a heading outside one turn");
    if (reading_) value = Angle(degrees);
}

void StateArchive::field(Vec2& value) {
    put(value.x);
    put(value.y);
}

void StateArchive::field(Color& value) {
    // Red takes the highest byte and alpha the lowest: red 255, green 128, blue 0, alpha 255
    // becomes 0xff8000ff.
    std::uint64_t rgba =
        (std::uint64_t{value.r} << 24) | (std::uint64_t{value.g} << 16) | (std::uint64_t{value.b} << 8) | value.a;
    put(rgba);
    // The varint can carry 64 bits; without this check the casts below would silently drop those
    // above the 32nd.
    check(rgba <= 0xffffffffu, "a colour out of range");
    value = {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
             static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
}

// Written as 0 for none, else the index in CHASSIS_KINDS plus one: HeavySimpleChassis at index 3
// is 4. A new kind therefore belongs at the end of that array, where it moves no existing number.
void StateArchive::field(const ChassisKind*& kind) {
    std::uint64_t number = 0;
    if (!reading_ && kind) {
        while (number < CHASSIS_KINDS.size() && CHASSIS_KINDS[number] != kind) ++number;
        if (number == CHASSIS_KINDS.size()) fail("a chassis of no known kind");
        ++number;
    }
    put(number);
    check(number <= CHASSIS_KINDS.size(), "no such chassis kind");
    if (reading_) kind = number == 0 ? nullptr : CHASSIS_KINDS[number - 1];
}

// Numbered like the chassis kinds, but by the order of strategy_kinds(), which makes that order
// part of the written state as well.
void StateArchive::field(const StrategyKind*& kind) {
    const auto& kinds = strategy_kinds();
    std::uint64_t number = 0;
    if (!reading_ && kind) {
        while (number < kinds.size() && kinds[number] != kind) ++number;
        if (number == kinds.size()) fail("a strategy kind outside the catalogue");
        ++number;
    }
    put(number);
    check(number <= kinds.size(), "no such strategy kind");
    if (reading_) kind = number == 0 ? nullptr : kinds[number - 1];
}

std::size_t StateArchive::items(std::size_t count, std::size_t min_item_bytes, std::size_t most) {
    std::uint64_t number = count;
    put(number);
    if (reading_) {
        if (number > most) fail("too many items");
        // Dividing avoids the overflow that multiplying a huge count could cause. With 100 bytes
        // left and 17 bytes an item, 5 items pass and 6 are refused, before the caller sets memory
        // aside for them. A minimum of 0 skips the test.
        if (min_item_bytes > 0 && number > bytes_left() / min_item_bytes) fail("more items than the bytes left hold");
    }
    return number;
}

void StateArchive::set_battle(Scene& scene, const BuiltinClasses& builtins) {
    scene_ = &scene;
    builtins_ = &builtins;
}

// A drone is found through its own place_in_scene, without a search, but the place counts only if
// the scene holds this very drone there. Other objects are searched for by address. object_at() is
// the inverse, so the two must agree on what each kind's index means.
std::pair<std::uint64_t, std::uint64_t> StateArchive::place_of(const SceneObject& object) const {
    const Scene& scene = *scene_;
    if (const Rover* rover = object.as_rover()) {
        const auto& rovers = scene.rovers();
        if (rover->place_in_scene < rovers.size() && rovers[rover->place_in_scene] == rover)
            return {DRONE, rover->place_in_scene};
    }
    if (&object == &scene.waypoint_collection) return {PATH, 0};
    for (std::size_t i = 0; i < scene.home_bases.size(); ++i)
        if (scene.home_bases[i].get() == &object) return {HOME_BASE, i};
    for (std::size_t i = 0; i < scene.enemy_bases.size(); ++i)
        if (scene.enemy_bases[i].get() == &object) return {ENEMY_BASE, i};
    for (std::size_t i = 0; i < scene.borderstones.size(); ++i)
        if (scene.borderstones[i].get() == &object) return {BORDERSTONE, i};
    const auto& objects = scene.objects();
    // The drones take the end of objects(), so what comes before them is terrain: with 50 objects
    // and 8 drones, indexes 0 to 41 are looked through.
    const std::size_t terrain = objects.size() - scene.rovers().size();
    for (std::size_t i = 0; i < terrain; ++i)
        if (objects[i].get() == &object) return {TERRAIN, i};
    const_cast<StateArchive*>(this)->fail("a reference to an object that is not on the battlefield");
}

SceneObject* StateArchive::object_at(std::uint64_t kind, std::uint64_t index) const {
    const Scene& scene = *scene_;
    // Taking the address of the dereferenced element gives a plain pointer from lists of raw and
    // of smart pointers alike. An index past the end gives null, which resolve_objects() turns
    // into an error.
    auto at = [index](const auto& list) -> SceneObject* { return index < list.size() ? &*list[index] : nullptr; };
    switch (kind) {
        case DRONE:
            return at(scene.rovers());
        case HOME_BASE:
            return at(scene.home_bases);
        case ENEMY_BASE:
            return at(scene.enemy_bases);
        case BORDERSTONE:
            return at(scene.borderstones);
        case TERRAIN:
            return index < scene.objects().size() - scene.rovers().size() ? scene.objects()[index].get() : nullptr;
        case PATH:
            return index == 0 ? const_cast<Path*>(&scene.waypoint_collection) : nullptr;
        default:
            return nullptr;
    }
}

void StateArchive::object(SceneObject*& object) {
    std::uint64_t kind = NO_OBJECT, index = 0;
    if (!reading_ && object) std::tie(kind, index) = place_of(*object);
    put(kind);
    check(kind <= PATH, "no such kind of object");
    if (kind == NO_OBJECT) {
        if (reading_) object = nullptr;
        return;
    }
    put(index);
    if (!reading_) return;
    object = nullptr;
    // What is kept is the address of the caller's pointer, so that pointer must stay where it is
    // until resolve_objects() has run: a container holding it must not reallocate or drop it in
    // between.
    fixups_.push_back({&object, kind, index});
}

void StateArchive::resolve_objects() {
    for (const ObjectFixup& fixup : fixups_) {
        SceneObject* object = object_at(fixup.kind, fixup.index);
        if (!object) fail("a reference to an object that is not there");
        *fixup.slot = object;
    }
    fixups_.clear();
}

// Unlike object(), this looks the drone up at once, so the reader must have restored the scene's
// drones first. The number is the place plus one: the drone at place 0 is written as 1, and 0
// means none.
void StateArchive::rover(Rover*& rover, bool required) {
    std::uint64_t number = 0;
    const auto& rovers = scene_->rovers();
    if (!reading_ && rover) {
        if (rover->place_in_scene >= rovers.size() || rovers[rover->place_in_scene] != rover)
            fail("a reference to a drone that is not on the battlefield");
        number = rover->place_in_scene + 1;
    }
    put(number);
    check(number <= rovers.size(), "a reference to a drone that is not there");
    check(number > 0 || !required, "a drone is missing");
    if (reading_) rover = number == 0 ? nullptr : rovers[number - 1];
}

void StateArchive::drone_class(std::shared_ptr<DroneClass>& drone_class) {
    const auto builtins = builtin_classes(*builtins_);
    if (!reading_) {
        const DroneClass* record = drone_class.get();
        std::uint64_t number = NO_CLASS;
        if (record) {
            for (std::size_t i = 0; i < builtins.size() && number == NO_CLASS; ++i)
                if (builtins[i]->get() == record) number = i + 1;
        }
        if (record && number == NO_CLASS) {
            // References to one class often follow each other, so the class found last is tried
            // before the whole table is searched. The size test also covers a table that is still
            // empty.
            if (last_class_ < written_classes_.size() && written_classes_[last_class_] == record) {
                number = FIRST_MET + last_class_;
            } else {
                for (std::size_t i = 0; i < written_classes_.size() && number == NO_CLASS; ++i)
                    if (written_classes_[i] == record) {
                        number = FIRST_MET + i;
                        last_class_ = i;
                    }
            }
        }
        if (record && number == NO_CLASS) {
            number = NEW_CLASS;
            put(number);
            write_class_record(*drone_class);
            return;
        }
        put(number);
        return;
    }
    std::uint64_t number = 0;
    put(number);
    if (number == NO_CLASS) {
        drone_class = nullptr;
    } else if (number <= BUILTIN_CLASSES) {
        drone_class = *builtins[number - 1];
    } else if (number == NEW_CLASS) {
        drone_class = read_class_record();
    } else {
        // Numbers 0 to 11 are dealt with above, so the subtraction cannot wrap below zero. Number
        // 14 needs at least three records read so far.
        check(number - FIRST_MET < read_classes_.size(), "a reference to a drone class not met yet");
        drone_class = read_classes_[number - FIRST_MET];
    }
}

// The parent goes first and so gets the lower number. The record joins the table before its own
// fields are walked, at the same point as in read_class_record(); moving either line alone would
// shift the numbers the two sides give. The table holds bare addresses, so records must stay alive
// throughout the walk.
void StateArchive::write_class_record(DroneClass& record) {
    drone_class(record.parent);
    written_classes_.push_back(&record);
    record.walk(*this);
}

std::shared_ptr<DroneClass> StateArchive::read_class_record() {
    // Each new parent is read by a nested call, so the limit keeps a long chain in the bytes from
    // exhausting the stack: 32 levels pass, the 33rd fails. Strategies being read count towards
    // the same depth.
    if (++depth_ > MAX_DEPTH) fail("drone classes nested too deep");
    std::shared_ptr<DroneClass> parent;
    drone_class(parent);
    auto record = std::make_shared<DroneClass>(parent);
    read_classes_.push_back(record);
    record->walk(*this);
    --depth_;
    return record;
}

// Here 0 announces a new list and a list met before is its index plus one. Lists are compared by
// address, not by content: two equal but separate lists are both written out, and users of one
// shared list share one again after a restore.
void StateArchive::waypoint_list(std::shared_ptr<std::vector<Waypoint>>& list) {
    std::uint64_t number = NEW_LIST;
    if (!reading_) {
        for (std::size_t i = 0; i < written_lists_.size() && number == NEW_LIST; ++i)
            if (written_lists_[i] == list.get()) number = i + 1;
        put(number);
        if (number != NEW_LIST) return;
        written_lists_.push_back(list.get());
    } else {
        put(number);
        if (number != NEW_LIST) {
            check(number - 1 < read_lists_.size(), "a reference to a waypoint list not met yet");
            list = read_lists_[number - 1];
            return;
        }
        list = std::make_shared<std::vector<Waypoint>>();
        read_lists_.push_back(list);
    }
    std::vector<Waypoint>& points = *list;
    // A waypoint takes at least 17 bytes: two doubles of 8 bytes each and a colour varint of at
    // least one.
    std::size_t count = items(points.size(), 17);
    if (reading_) points.assign(count, Waypoint{});
    for (Waypoint& point : points) {
        metres(point.position);
        field(point.color);
    }
}

// The number is the ModeClass value plus one, with 0 for none, so renumbering that enum would
// change what kept states mean.
void StateArchive::mode(std::unique_ptr<Mode>& mode, Driver& driver, bool required) {
    std::uint64_t number = 0;
    if (!reading_ && mode) {
        const ModeClass mode_class = mode->mode_class();
        if (static_cast<std::size_t>(mode_class) >= MODE_CLASSES) fail("a strategy of a class snapshots do not know");
        number = static_cast<std::uint64_t>(mode_class) + 1;
    }
    put(number);
    check(number > 0 || !required, "a driver without a strategy");
    check(number <= MODE_CLASSES, "no such strategy class");
    if (number == 0) {
        if (reading_) mode.reset();
        return;
    }
    if (reading_) {
        if (++depth_ > MAX_DEPTH) fail("strategies nested too deep");
        // The blank strategy must exist before the walk below, which is a call on the object
        // itself. That walk may come back here for a sub-strategy, which is what the depth counts.
        mode = make_blank_mode(static_cast<ModeClass>(number - 1), driver);
    }
    mode->walk(*this);
    if (reading_) --depth_;
}
