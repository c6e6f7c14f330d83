// The battlefield's part of a battle's snapshot, its state hash and its restore.
#include <stdexcept>
#include <typeinfo>

#include "base.h"
#include "rovers/rover.h"
#include "scene/objects/rectangle.h"
#include "scene/objects/tree.h"
#include "scene/scene.h"
#include "snapshot/state_archive.h"
#include "swarm.h"

namespace {

// The kinds of terrain object, as a snapshot numbers them.
enum TerrainKind : int { TREE, UNKNOWN_OBJECT, RECTANGLE, TERRAIN_KINDS };

// Compares the exact dynamic type, so an object of a class derived from one of these does not pass
// for its base. TERRAIN_KINDS, the count of the kinds, doubles as the answer "none of them".
TerrainKind terrain_kind(const SceneObject& object) {
    const std::type_info& type = typeid(object);
    if (type == typeid(Tree)) return TREE;
    if (type == typeid(RandomUnknownObject)) return UNKNOWN_OBJECT;
    if (type == typeid(Rectangle)) return RECTANGLE;
    return TERRAIN_KINDS;
}

// Bounds on counters that only ever grow by one, far beyond any battle, so that none overflows.
constexpr int MOST_DRONE_NUMBER = 1 << 30;
constexpr int MOST_BASES = 1000;  // as scene.json allows

}  // namespace

// Walks the state in one fixed order for writing and reading alike, so a field moved, added or
// dropped here changes the layout of a snapshot. Each check follows the field it guards, so that a
// value just read is tested before later steps use it.
void Scene::walk(StateArchive& archive) {
    // A restore appends bases, drones and swarms to these lists, so whatever already stood in them
    // would mix with the restored battle. Terrain is not asked about, since walk_terrain()
    // replaces it.
    if (archive.reading() && (!rovers_.empty() || !home_bases.empty() || !enemy_bases.empty() || !swarms.empty()))
        throw std::logic_error("a battle is restored only on a battlefield where none has begun");
    archive.metres(map_position.x);
    archive.metres(map_position.y);
    archive.degrees(map_position.angle);
    archive.field(drone_index);
    archive.check(drone_index >= 0 && drone_index <= MOST_DRONE_NUMBER, "a drone number out of range");
    archive.field(home_bases_count);
    archive.field(enemy_bases_count);
    archive.check(home_bases_count >= 1 && home_bases_count <= MOST_BASES && enemy_bases_count >= 1 &&
                      enemy_bases_count <= MOST_BASES,
                  "a number of bases out of range");
    archive.field(spawn_batch_size_);
    archive.check(spawn_batch_size_ >= 1 && spawn_batch_size_ <= 10, "a swarm size out of range");

    // Terrain has to come before the drones: on a restore walk_terrain() empties scene_, and
    // restore_rover() later puts each drone into that same list.
    walk_terrain(archive);
    waypoint_collection.walk(archive);

    // On a restore the list starts empty, so the loop makes as many blank bases at 0, 0 as the
    // snapshot counts, and the walk after it fills them in order.
    std::size_t count = archive.items(home_bases.size(), 26);
    for (std::size_t i = home_bases.size(); i < count; ++i)
        home_bases.push_back(std::make_unique<HomeBase>(*this, 0, 0));
    for (auto& base : home_bases) base->walk(archive);
    count = archive.items(enemy_bases.size(), 34);
    for (std::size_t i = enemy_bases.size(); i < count; ++i)
        enemy_bases.push_back(std::make_unique<EnemyBase>(*this, 0, 0));
    for (auto& base : enemy_bases) base->walk(archive);
    // The active base travels as its index in home_bases, because a pointer means nothing in
    // another run. With the second of three bases active it is 1; with none it stays -1.
    long long active = -1;
    for (std::size_t i = 0; i < home_bases.size(); ++i)
        if (home_bases[i].get() == active_home_base) active = static_cast<long long>(i);
    // Without this an active base missing from the list would be written as -1 and come back as
    // "none".
    if (!archive.reading() && active < 0 && active_home_base) archive.fail("an active home base off the battlefield");
    archive.field(active);
    // The size is cast to a signed type because a comparison of -1 with an unsigned size would
    // turn -1 into a huge number. With two home bases, -1, 0 and 1 pass.
    archive.check(active >= -1 && active < static_cast<long long>(home_bases.size()), "no such home base");
    if (archive.reading()) active_home_base = active < 0 ? nullptr : home_bases[static_cast<std::size_t>(active)].get();

    walk_drones(archive);
    // Every object is there now: the strategies' targets can be found.
    archive.resolve_objects();

    count = archive.items(swarms.size(), 2);
    for (std::size_t i = swarms.size(); i < count; ++i) swarms.push_back(std::make_unique<Swarm>());
    for (auto& swarm : swarms) swarm->walk(archive);

    // The rebuild in walk_terrain() ran before the bases, drones and swarms were restored, so it
    // is done again over the whole battlefield.
    if (archive.reading()) rebuild_visible_cache();
}

// Writing and reading are separate branches here and must keep the same order: kind, x, y, two
// sizes, visibility.
void Scene::walk_terrain(StateArchive& archive) {
    // scene_ holds terrain and drones together: 40 objects with 15 drones leave 25 of terrain.
    const std::size_t terrain = scene_.size() - rovers_.size();
    const std::size_t count = archive.items(terrain, 18);
    if (!archive.reading()) {
        // Counts on the terrain standing first in scene_, with the drones behind it.
        for (std::size_t i = 0; i < terrain; ++i) {
            SceneObject& object = *scene_[i];
            int kind = terrain_kind(object);
            if (kind == TERRAIN_KINDS) archive.fail("terrain of a kind snapshots do not know");
            archive.field(kind);
            archive.metres(object.position().x);
            archive.metres(object.position().y);
            if (kind == TREE) {
                auto& tree = static_cast<Tree&>(object);
                // The radii are const members while the archive takes a mutable reference in both
                // directions, hence the casts.
                archive.metres(const_cast<double&>(tree.radius_trunk));
                archive.metres(const_cast<double&>(tree.radius_crown));
            } else {
                // RandomUnknownObject takes this branch too, so the cast holds only as long as
                // that class is a Rectangle.
                auto& rectangle = static_cast<Rectangle&>(object);
                double width = rectangle.width(), height = rectangle.height();
                archive.metres(width);
                archive.metres(height);
            }
            bool visible = object.visible();
            archive.field(visible);
        }
        return;
    }
    // The terrain drawn for this battlefield gives way to the restored battle's.
    scene_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        int kind = 0;
        // For a tree a and b are the trunk and crown radius, for the other kinds the width and
        // height, as the writing branch orders them.
        double x = 0, y = 0, a = 0, b = 0;
        bool visible = false;
        archive.field(kind);
        // Needed before the choice below, whose last branch would make a Rectangle of an unknown
        // number.
        archive.check(kind >= 0 && kind < TERRAIN_KINDS, "no such kind of terrain");
        archive.metres(x);
        archive.metres(y);
        archive.metres(a);
        archive.metres(b);
        archive.check(a >= 0 && b >= 0, "terrain of a negative size");
        archive.field(visible);
        std::unique_ptr<SceneObject> object;
        if (kind == TREE)
            object = std::make_unique<Tree>(x, y, a, b);
        else if (kind == UNKNOWN_OBJECT)
            object = std::make_unique<RandomUnknownObject>(x, y, a, b);
        else
            object = std::make_unique<Rectangle>(x, y, a, b);
        object->set_visible(visible);
        scene_.push_back(std::move(object));
    }
    // The speed-up lists knew the terrain given way to.
    rebuild_visible_cache();
}

// The values that Rover's constructor needs come first, then the rest through Rover::walk(). Both
// branches must name the same fields in the same order.
void Scene::walk_drones(StateArchive& archive) {
    const std::size_t count = archive.items(rovers_.size(), 60);
    for (std::size_t i = 0; i < count; ++i) {
        if (archive.reading()) {
            bool enemy = false;
            DroneClassPtr drone_class;
            std::string ip;
            const ChassisKind* chassis = nullptr;
            double max_damage = 0, detect_distance = 0, detonation_damage = 0;
            archive.field(enemy);
            archive.drone_class(drone_class);
            archive.field(ip, 64);
            archive.field(chassis);
            archive.field(max_damage);
            archive.field(detect_distance);
            archive.field(detonation_damage);
            archive.check(drone_class && class_builds_drones(*drone_class), "a drone of a class that builds none");
            archive.check(chassis != nullptr, "a drone without a chassis");
            // A NaN fails these comparisons as well, so it is refused along with values out of
            // range. Zero is allowed for the two detonation and detection values, but not for
            // max_damage.
            archive.check(max_damage > 0 && max_damage <= MOST_STRENGTH && detect_distance >= 0 &&
                              detect_distance <= MOST_STRENGTH && detonation_damage >= 0 &&
                              detonation_damage <= MOST_STRENGTH,
                          "a drone's make out of range");
            // Dereferences chassis and hands over the class, so it has to stay behind the checks
            // for both.
            auto rover = std::make_unique<Rover>(std::move(drone_class), std::move(ip), *this, enemy,
                                                 Rover::Make{max_damage, detect_distance, detonation_damage, *chassis});
            rover->walk(archive);
            // A restored wreck waits among the lost drones until the drones next move, where one destroyed
            // in the last frame waits among those that may be alive: both drop their strategy then.
            restore_rover(std::move(rover));
        } else {
            // The drones lie scattered over the heap: ask for the ones a few steps ahead.
            if (i + PREFETCH_AHEAD < count) prefetch_object(rovers_[i + PREFETCH_AHEAD]);
            Rover& rover = *rovers_[i];
            // The make is copied into locals because the archive needs variables it can refer to;
            // the drone's own members stay out of its reach.
            bool enemy = rover.enemy;
            const ChassisKind* chassis = &rover.chassis.kind;
            double max_damage = rover.max_damage_, detect_distance = rover.detect_distance,
                   detonation_damage = rover.detonation_damage;
            archive.field(enemy);
            archive.drone_class(const_cast<DroneClassPtr&>(rover.drone_class));
            archive.field(const_cast<std::string&>(rover.ip), 64);
            archive.field(chassis);
            archive.field(max_damage);
            archive.field(detect_distance);
            archive.field(detonation_damage);
            rover.walk(archive);
        }
    }
}

// Takes ownership into scene_, while rovers_ keeps a plain pointer to the same drone.
void Scene::restore_rover(std::unique_ptr<Rover> rover) {
    // The reference stays valid after the move below, which hands over the pointer and leaves the
    // drone where it is.
    Rover& r = *rover;
    // Despite the name this is the index in rovers_, so it must be taken before the push. With 25
    // terrain objects and 4 drones present, the new drone gets 4 here and 29, its index in scene_,
    // in the call to cache_.
    r.place_in_scene = rovers_.size();
    scene_.push_back(std::move(rover));
    rovers_.push_back(&r);
    cache_.launched(r, scene_.size() - 1);
}
