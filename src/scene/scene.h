#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "geometry/position.h"
#include "paths/path.h"
#include "scene/objects/scene_object.h"
#include "scene/scene_cache.h"
#include "scene/world.h"

class Game;
class Logger;
class UX;
class Rover;
class DamageableObject;
class ConnectableObject;
class HomeBase;
class EnemyBase;
class Borderstone;
class Swarm;
class DroneClass;
class StateArchive;

// The container of everything on the ground: terrain, bases, every drone ever launched (wrecks
// included), the player's swarms and drawn path, and the map centre. Holds the battlefield's rules:
// who is online, what the player can see each frame, launches, and whether the game is lost or won.
// Its speed-up lists live in a SceneCache that it tells of launches and frames; scene.json is read
// and written in scene_file.cpp.
class Scene {
public:
    static constexpr double radius = 1000;
    static constexpr int MAP_POSITION_STEP = 100;

    explicit Scene(Game& game);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Position map_position{1.43, 2.5, 0};
    Game& game;
    // What the objects on the ground reach outside the battlefield.
    World world;
    Logger& logger;
    int drone_index = 1;
    Path waypoint_collection;
    int home_bases_count = 1;
    int enemy_bases_count = 1;
    std::vector<std::unique_ptr<HomeBase>> home_bases;
    std::vector<std::unique_ptr<EnemyBase>> enemy_bases;
    HomeBase* active_home_base = nullptr;
    std::vector<std::unique_ptr<Borderstone>> borderstones;
    std::vector<std::unique_ptr<Swarm>> swarms;

    // The object list: terrain first, then every drone in launch order; nothing is removed.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return scene_; }

    int spawn_batch_size() const { return spawn_batch_size_; }
    // Refuses ("Invalid spawn batch size") a value outside 1..10 and answers false.
    bool set_spawn_batch_size(int value);

    // Views of the object list, in list order.
    const std::vector<Rover*>& rovers() const { return rovers_; }
    std::vector<Rover*> alive_rovers() const;
    std::vector<Rover*> own_alive_rovers() const;
    std::vector<Rover*> enemy_rovers() const;
    // The live drones of one side whose visibility flag is set, in list order: what a hunter of the
    // other side may pick from. Read from lists made once per NearbyIndexScope while one is held.
    std::vector<Rover*> seen_alive_rovers(bool enemy_side) const;
    // What a hunter picks among the foe drones it may see, seen_alive_rovers(!hunter.enemy): the one
    // strictly nearest (the first among equals), or the first of them when none is nearer than
    // 9,999,999 m; null when there are none. Looks only near the hunter while a NearbyIndexScope is
    // held.
    Rover* nearest_seen_foe(const Rover& hunter) const;

    // The object list, then the path, the home bases, the enemy bases and the border stones.
    std::vector<SceneObject*> get_all_objects() const;
    // The objects of get_all_objects() whose visibility flag is set, in that order.
    const std::vector<SceneObject*>& get_all_visible_objects() const { return cache_.visible_objects(); }
    // For each of get_all_visible_objects(): the sketch of a wreck, which tells where it lies without
    // reading the drone; null for other objects (and for wrecks not sketched yet).
    const std::vector<const WreckSketch*>& get_visible_wreck_sketches() const { return cache_.visible_sketches(); }
    // Every alive damageable object (drones, then home bases, then enemy bases) except one.
    std::vector<DamageableObject*> get_other_damageable_objects(const SceneObject* object_to_exclude) const;
    // The objects of get_other_damageable_objects(&rover), in that order, whose straight-line distance
    // from the drone is at most its detection distance. Looks only near the drone while a
    // NearbyIndexScope is held, at every object otherwise.
    std::vector<DamageableObject*> get_nearby_damageable_objects(const Rover& rover) const;
    // The foes of the drone among get_nearby_damageable_objects(rover), in the same order.
    std::vector<DamageableObject*> get_nearby_foes(const Rover& rover) const;

    // Held over the drivers' turn of a frame, when nothing moves and no drone is added (drones may be
    // destroyed): nearby questions then use a spatial index of the damageable objects built when it
    // starts and dropped when it ends. Adding a drone or the fog-of-war step drops it early.
    class NearbyIndexScope {
    public:
        explicit NearbyIndexScope(Scene& scene);
        ~NearbyIndexScope();
        NearbyIndexScope(const NearbyIndexScope&) = delete;
        NearbyIndexScope& operator=(const NearbyIndexScope&) = delete;

    private:
        Scene& scene_;
        bool built_ = false;  // an enclosing scope's index is left to that scope
    };
    bool has_nearby_index() const { return cache_.nearby_index() != nullptr; }

    void spawn_bases();
    void spawn_swarm_from_active_home_base(const std::shared_ptr<DroneClass>& drone_class);
    void spawn_drones();
    void cycle_home_bases();
    bool is_on_battlefield(const EuclideanObject& thing) const;
    void map_position_up();
    void map_position_down();
    void map_position_left();
    void map_position_right();

    // Takes ownership of a new drone: logs it, appends it and raises drone_index.
    Rover& add_rover(std::unique_ptr<Rover> rover);

    // The fog-of-war step, every frame.
    void actualize_visible_objects();
    // The drones' moves of a frame, in launch order. Only the drones that may be alive and those lost
    // since the last moves are looked at: a wreck's update only drops its strategy, once.
    void update_drones(double dt);
    // The drivers' turn of a frame, in launch order: a dead drone's driver does nothing, so only the
    // drones that may be alive are looked at. Holds the nearby index meanwhile.
    void drive_drones();
    // Overlays of every visible object, relative to the map centre.
    void draw(UX& ux, const Position& map_centre);

    int get_home_bases_alive_count() const;
    int get_enemy_bases_alive_count() const;
    bool is_gameover() const;
    bool get_victory() const;

    // The relay rule for one object (home bases answer true themselves).
    bool is_online(const ConnectableObject& object) const;

    std::string id() const { return "BattlefieldScene"; }
    std::string text() const { return id(); }
    std::filesystem::path filename() const;
    void serialize() const;
    // The text of scene.json.
    std::string file_text() const;
    void deserialize();

    // The battlefield's part of a snapshot (scene_walk.cpp): the map centre, the counts, the terrain,
    // the path, the bases, every drone and the swarms. A reading walk needs a battlefield on which no
    // battle has begun (no base, drone or swarm yet); it replaces the terrain.
    void walk(StateArchive& archive);

protected:
    std::vector<std::unique_ptr<SceneObject>> scene_;
    // Lists the visible objects again: after terrain is made, or after a visibility flag was set by
    // anything but the fog-of-war step (otherwise once per frame).
    void rebuild_visible_cache();

private:
    // get_all_objects() into a list that keeps its memory.
    void list_all_objects(std::vector<SceneObject*>& all) const;
    // Metres of one map move at the current zoom.
    int map_position_step() const;
    // Takes a restored drone into the object list, as add_rover() does but without a word.
    void restore_rover(std::unique_ptr<Rover> rover);
    // The walks of the terrain and of the drones (scene_walk.cpp).
    void walk_terrain(StateArchive& archive);
    void walk_drones(StateArchive& archive);

    int spawn_batch_size_ = 3;
    std::vector<Rover*> rovers_;
    SceneCache cache_;
};

// The battlefield: a Scene with 20 unknown objects and 100 trees.
class BattlefieldScene : public Scene {
public:
    explicit BattlefieldScene(Game& game);
};
