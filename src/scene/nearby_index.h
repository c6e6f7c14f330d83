#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

#include "scene/grid_fit.h"

class DamageableObject;
class SceneObject;

// Exactly `from.distance_to(object) <= range`, with cheap tests first that settle most objects
// without the costlier exact distance.
bool is_within(const SceneObject& from, const SceneObject& object, double range);

// Index of the candidate strictly nearest to `from`, the first among equals; 0 when none is nearer than
// `limit` metres, and with none.
std::size_t nearest_index(const SceneObject& from, const std::vector<SceneObject*>& candidates, double limit);

// The damageable objects of the scene bucketed by place on a square grid, so that "what lies within
// my detection distance" looks only at the objects in the few cells around the asking drone instead
// of at every object. Built when the drivers' turn of a frame starts, while nothing moves; each
// object keeps its place in the list it was built from (its order key), and answers come back in
// that order. Alive state is read at question time, so objects destroyed meanwhile drop out.
class NearbyIndex {
public:
    // Smallest cell side in metres, and most cells along one side of the grid.
    static constexpr double MIN_CELL = 25;
    static constexpr int MAX_SIDE = 128;

    // Buckets the objects by their places now. The cells cover the objects' places, but no more than
    // the square from -reach to reach (a positive number of metres) on both axes; objects beyond it
    // lie in the border cells. Objects at no finite place are left out of the cells: only a question
    // with a range that is not finite, or from no finite place, can find them, and such a question
    // looks at every object.
    void build(const std::vector<DamageableObject*>& objects, double reach = std::numeric_limits<double>::infinity());

    // Every alive listed object other than `from` whose straight-line distance from `from` is at most
    // `range`, in list order: exactly what checking each listed object would give, as long as no
    // listed object has moved since build().
    std::vector<DamageableObject*> nearby(const SceneObject& from, double range) const;
    // The foes of `from` among nearby(from, range), in the same order. Only the other side's cells
    // are looked at, so a crowd of friends around the asker costs nothing.
    std::vector<DamageableObject*> nearby_foes(const SceneObject& from, double range) const;

    // Of the listed objects of the other side from `from` that `candidate` accepts, in list order: the
    // one strictly nearest to `from` (the first among equals) if it is nearer than `limit` metres,
    // else the first of them; null when there is none. The cells are looked at ring by ring outwards
    // from the asker until no cell left can hold anything as near. Exactly what walking all of them
    // in list order gives, as long as none has moved since build().
    DamageableObject* nearest_foe(const SceneObject& from, double limit,
                                  const std::function<bool(const DamageableObject&)>& candidate) const;

    int cell_count() const { return grid_.count(); }

private:
    // The objects are kept apart by side: own ones, enemy ones and those of no side.
    enum Group { OWN, ENEMY, NO_SIDE, GROUPS };
    static Group group_of(const SceneObject& object);

    // The object of the key is alive, is not `from` and lies within `range` of it.
    bool matches(const SceneObject& from, double range, int key) const;
    // The answer for the objects of `groups`, in list order.
    std::vector<DamageableObject*> answer(const SceneObject& from, double range,
                                          std::initializer_list<Group> groups) const;

    std::vector<DamageableObject*> objects_;  // the list as given; an object's index is its order key
    GridFit grid_;
    // Order keys grouped by side, then by cell row by row, ascending within a cell.
    std::vector<int> items_;
    std::vector<int> starts_;  // where each (side, cell)'s keys begin in items_, one past the end last
};
