#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/vec2.h"

class ConnectableObject;
class DroneClass;
class DamageableObject;
class NearbyIndex;
class Rover;
class SceneObject;
class SightGrid;

// What the map needs of a wreck to tell whether it lies outside the window, kept apart from the drone
// so that thousands of wrecks off screen cost no read of their scattered objects. A wreck never moves
// and its number never changes; its class is read when asked, as the drone itself would.
struct WreckSketch {
    Vec2 place;
    const DroneClass* drone_class;
    std::size_t number_bytes;  // of the drone's number, its ip
};

// The battlefield's speed-up lists: short lists and a spatial index that spare the scene's
// questions a walk over every object ever placed. The scene tells it of launches and frames; it
// knows what makes each list stale:
// - the drones that may still be alive gain a launched drone and lose the dead once a frame; the
//   lost ones wait in a list of their own until the drones next move;
// - the own relays likewise;
// - the visible objects are listed anew once a frame (and when the objects are first made);
// - the nearby index and the seen drones made with it live only while the drivers act: a launch,
//   the next frame or the end of the drivers' turn drops them.
// It also keeps the fog-of-war step's sight grid, and tells it which objects of the scene's list have
// settled for good: terrain when first met, drones once destroyed.
class SceneCache {
public:
    SceneCache();
    ~SceneCache();
    SceneCache(const SceneCache&) = delete;
    SceneCache& operator=(const SceneCache&) = delete;

    // A drone joined the object list at `index`.
    void launched(Rover& rover, std::size_t index);
    // The fog-of-war step has set the visibility flags of `all` (the scene's objects in order), and
    // `shown[i]` is the flag of `all[i]`: forgets the dead and the index, and lists the visible
    // objects again.
    void frame(const std::vector<SceneObject*>& all, const std::vector<char>& shown);
    // Lists the visible objects of `all` again without a frame: after the terrain is made, or after
    // flags were set by anyone but the fog-of-war step.
    void list_visible(const std::vector<SceneObject*>& all);

    // Builds the nearby index from the drones that may be alive and then `bases`, with the cells
    // covering at most `reach` metres around the centre, and the lists of seen drones. False, and
    // nothing done, when an index is already there.
    bool open_nearby_index(const std::vector<DamageableObject*>& bases, double reach);
    // Forgets the index and the lists made with it.
    void close_nearby_index();

    // Drones that were alive when last looked at: a superset of the live ones, in launch order.
    const std::vector<Rover*>& maybe_alive() const { return maybe_alive_; }
    // Drones dropped from maybe_alive() (or launched dead) since the caller last took them.
    std::vector<Rover*> take_lost() { return std::exchange(lost_, {}); }
    // Own drones whose class has a relay range, dead ones included until the next frame.
    const std::vector<ConnectableObject*>& relays() const { return relays_; }
    // The objects whose visibility flag was set at the last frame, in the scene's order.
    const std::vector<SceneObject*>& visible_objects() const { return visible_objects_; }
    // For each of visible_objects(): its sketch when it is a wreck settled by the fog of war, else
    // null (the object itself tells).
    const std::vector<const WreckSketch*>& visible_sketches() const { return visible_sketches_; }
    // The index while the drivers act, else null.
    const NearbyIndex* nearby_index() const { return nearby_index_.get(); }
    // Made with the index: the drones of maybe_alive() seen then, of the one side.
    const std::vector<Rover*>& seen_rovers(bool enemy_side) const { return seen_rovers_[enemy_side]; }

    // Before the fog-of-war step: tells the sight grid of the objects of the scene's list (`list`)
    // that will not move again. Only drones move, and a wreck never again.
    void settle(const std::vector<std::unique_ptr<SceneObject>>& list);

    // The fog-of-war step's list of every object, kept so that a frame allocates nothing anew, and its
    // sight grid.
    std::vector<SceneObject*>& all_objects_space() { return all_objects_; }
    SightGrid& sight_grid() { return *sight_grid_; }

private:
    // Tells the sight grid that the object at `index` of the scene's list has settled; a wreck gets its
    // sketch.
    void settle_one(std::size_t index, SceneObject& object);

    std::vector<Rover*> maybe_alive_;
    std::vector<std::size_t> maybe_alive_index_;  // the place of each in the scene's list
    std::vector<Rover*> lost_;
    std::vector<std::pair<std::size_t, Rover*>> new_wrecks_;  // for the sight grid: place and drone
    std::size_t list_checked_ = 0;                            // the scene's list is known up to here
    std::vector<ConnectableObject*> relays_;
    std::vector<SceneObject*> visible_objects_;
    std::vector<const WreckSketch*> visible_sketches_;
    std::deque<WreckSketch> sketches_;     // keeps their places as it grows
    std::vector<std::int32_t> sketch_of_;  // by place in the scene's list: index into sketches_, or -1
    std::unique_ptr<NearbyIndex> nearby_index_;
    std::array<std::vector<Rover*>, 2> seen_rovers_;  // own ones first, enemy ones second
    std::vector<SceneObject*> all_objects_;
    std::unique_ptr<SightGrid> sight_grid_;
};
