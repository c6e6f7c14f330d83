#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "geometry/angle.h"
#include "geometry/vec2.h"
#include "ux/color.h"

class DroneClass;
class Driver;
class Mode;
class Rover;
class Scene;
class SceneObject;
struct BuiltinClasses;
struct ChassisKind;
struct StrategyKind;
struct Waypoint;

// What a snapshot being read cannot be: thrown by a reading archive with the reason, and caught
// where the restore began.
class SnapshotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The layouts of a battle's state, oldest first: one for each change to what the walk writes or to
// the order it writes it in. Never reordered nor renumbered: a change adds one just above NEXT, and
// walks the fields it adds with StateArchive::field_since(). A snapshot file names the layout of its
// state, so that a state kept by an earlier release is read the way that release wrote it.
enum class StateLayout : int {
    FIRST = 1,  // the walk as velmora 0.1.41 writes it
    NEXT,       // one past the newest
};
inline constexpr StateLayout OLDEST_LAYOUT = StateLayout::FIRST;
inline constexpr StateLayout CURRENT_LAYOUT = static_cast<StateLayout>(static_cast<int>(StateLayout::NEXT) - 1);

// Whether a program of this layout reads states of that one.
constexpr bool is_known_layout(StateLayout layout) { return layout >= OLDEST_LAYOUT && layout <= CURRENT_LAYOUT; }

// What a state of an older layout lacks, made up once the rest of it is read: the step of `layout`
// runs after the walk of every state written in a layout before it.
template <typename Target>
struct UpgradeStep {
    StateLayout layout;  // the layout that added what the step makes up
    void (*make_up)(Target& target);
};

// Runs the steps that a state read in `read` needs, in their order (the oldest layout's first).
template <typename Target>
void upgrade(Target& target, StateLayout read, std::span<const UpgradeStep<Target>> steps) {
    for (const UpgradeStep<Target>& step : steps)
        if (read < step.layout) step.make_up(target);
}

// The bounds a reader holds restored numbers to: far beyond anything a battle comes near, and near
// enough that no sum, product or whole number the rules make of such numbers overflows (a time on
// the battlefield shown in whole seconds, a health in whole percent, a detonation's damage added to
// the budget).
inline constexpr double MOST_SECONDS = 1e12;   // a time on any clock a battle has run on, or a span of one
inline constexpr double MOST_METRES = 1e9;     // a place or a size, on the battlefield or off it
inline constexpr double MOST_DEGREES = 1e12;   // a heading, turned round and round
inline constexpr double MOST_STRENGTH = 1e12;  // a durability, a warhead, a detection or relay distance

// Whether drones can be built from the class: the nearest record of its line that names a chassis
// names one, and some record gives a durability (the generic record alone gives neither).
bool class_builds_drones(const DroneClass& drone_class);

// One walk over a battle's state serves its snapshot, its restore and its state hash, so that the
// three cannot drift apart. Each class that holds battle state walks its own fields through an
// archive, always in the same order: an archive that writes (the snapshot, the hash) reads the
// fields and changes nothing, one that reads sets them. The archive also carries what a walk needs
// to name other objects: drones, bases and terrain by their place, drone classes and waypoint lists
// by their first appearance in the walk. A reading archive checks every value it hands out against
// what the rules can take and throws SnapshotError for anything else.
class StateArchive {
public:
    virtual ~StateArchive();
    StateArchive(const StateArchive&) = delete;
    StateArchive& operator=(const StateArchive&) = delete;

    // True for the archive that sets the fields.
    bool reading() const { return reading_; }
    // The layout walked: a writer's is the current one, a reader's the one its bytes were written in.
    StateLayout layout() const { return layout_; }
    // True when the layout walked has what `since` added.
    bool has(StateLayout since) const { return layout_ >= since; }

    // The field overloads. Every double must be a finite number; texts are at most `limit` bytes.
    void field(bool& value) { put(value); }
    void field(int& value);
    void field(long long& value);
    void field(std::size_t& value);
    void field(double& value) { put(value); }
    void field(std::string& value, std::size_t limit = 4096) { put(value, limit); }
    void field(Angle& value);
    void field(Vec2& value);
    void field(Color& value);
    // A chassis kind, or none.
    void field(const ChassisKind*& kind);
    // A strategy kind of the catalogue, or none.
    void field(const StrategyKind*& kind);
    template <typename T>
    void field(std::optional<T>& value) {
        bool present = value.has_value();
        put(present);
        if (reading_) {
            if (present)
                value.emplace();
            else
                value.reset();
        }
        if (value) field(*value);
    }

    // Doubles that the reader holds to the bounds above: a time (within MOST_SECONDS of 0), a place
    // or a size (within MOST_METRES) and a heading (within MOST_DEGREES).
    void seconds(double& value) { bounded(value, MOST_SECONDS, "a time out of range"); }
    void seconds(std::optional<double>& value);
    void metres(double& value) { bounded(value, MOST_METRES, "a place or a size out of range"); }
    void metres(Vec2& value) {
        metres(value.x);
        metres(value.y);
    }
    void degrees(std::optional<double>& value);

    // A field that the layout `since` added, walked only in the layouts that have it: reading an
    // older one leaves `value` as it was (its default, or what an upgrade step makes of it).
    template <typename T, typename... Limit>
    void field_since(StateLayout since, T& value, Limit... limit) {
        if (has(since)) field(value, limit...);
    }

    // How many items follow: the writer gives the number, the reader answers the one it read after
    // checking that the bytes left can hold that many items of at least `min_item_bytes` each (and
    // no more than `most`).
    std::size_t items(std::size_t count, std::size_t min_item_bytes, std::size_t most = SIZE_MAX);
    // For the reader: stops with "`what`" when a value read breaks a rule.
    void check(bool holds, const char* what) {
        if (reading_ && !holds) fail(what);
    }
    // Stops the walk: a reader throws SnapshotError with the reason and where it was; a writer throws
    // std::logic_error (the battle holds something a snapshot cannot name).
    [[noreturn]] void fail(const std::string& why);

    // The battle being walked, which the references below name objects of; set by the walk first.
    void set_battle(Scene& scene, const BuiltinClasses& builtins);
    Scene& scene() const { return *scene_; }

    // A scene object: a drone, a base, the path, a terrain object or a border stone, or none. While
    // reading the objects may not be there yet: the pointer is set by resolve_objects().
    void object(SceneObject*& object);
    // Sets the object pointers read since the last call, now that every object is there.
    void resolve_objects();
    // A drone of the scene, which must be there already; none only when `required` is false.
    void rover(Rover*& rover, bool required = false);
    // A drone class: a built-in one, or a record written out in full where it first appears (after
    // its parent), named by its place among those afterwards.
    void drone_class(std::shared_ptr<DroneClass>& drone_class);
    // A list of waypoints, shared by the path and the strategies following it: written out in full
    // where it first appears, named by its place afterwards.
    void waypoint_list(std::shared_ptr<std::vector<Waypoint>>& list);
    // A driver's strategy, or none when not `required`: its class, then its own walk (which walks its
    // sub-strategy in turn). While reading, the strategy is made blank and then filled in.
    void mode(std::unique_ptr<Mode>& mode, Driver& driver, bool required);

    // The drone classes met so far (the reader's, for its checks).
    const std::vector<std::shared_ptr<DroneClass>>& classes_read() const { return read_classes_; }

protected:
    StateArchive(bool reading, StateLayout layout) : reading_(reading), layout_(layout) {}

    // The primitives every archive implements.
    virtual void put(bool& value) = 0;
    virtual void put(std::uint64_t& value) = 0;  // unsigned, as a varint
    virtual void put(std::int64_t& value) = 0;   // signed, as a zigzag varint
    virtual void put(double& value) = 0;         // the bit pattern
    virtual void put(std::string& value, std::size_t limit) = 0;
    // Bytes not yet read (the reader's); writers answer SIZE_MAX.
    virtual std::size_t bytes_left() const { return SIZE_MAX; }
    // Where the walk stands, for a reader's messages.
    virtual std::string where() const { return {}; }

private:
    void bounded(double& value, double most, const char* what) {
        put(value);
        check(value >= -most && value <= most, what);
    }

    struct ObjectFixup {
        SceneObject** slot;
        std::uint64_t kind;
        std::uint64_t index;
    };
    // The place of an object in the scene for a writer: its kind and its index.
    std::pair<std::uint64_t, std::uint64_t> place_of(const SceneObject& object) const;
    SceneObject* object_at(std::uint64_t kind, std::uint64_t index) const;
    void write_class_record(DroneClass& record);
    std::shared_ptr<DroneClass> read_class_record();

    const bool reading_;
    const StateLayout layout_;
    Scene* scene_ = nullptr;
    const BuiltinClasses* builtins_ = nullptr;
    int depth_ = 0;  // of nested strategies and class records being read
    std::vector<ObjectFixup> fixups_;
    std::vector<const DroneClass*> written_classes_;
    std::size_t last_class_ = 0;  // the written class met last, looked at first
    std::vector<std::shared_ptr<DroneClass>> read_classes_;
    std::vector<const std::vector<Waypoint>*> written_lists_;
    std::vector<std::shared_ptr<std::vector<Waypoint>>> read_lists_;
};
