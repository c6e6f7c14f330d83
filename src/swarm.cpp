/*
 * Passes each command on to the members in their order and merges what they see into one target
 * list. Members are plain pointers that the swarm does not own. The front member answers for the
 * whole swarm's strategy.
 */
#include "swarm.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "rovers/rover.h"
#include "snapshot/state_archive.h"

std::string Swarm::text() const {
    if (!drone_class) return "Swarm";
    return "Swarm of " + std::to_string(members.size()) + " " + *drone_class + "s";
}

// The first drone fixes the class. purify() leaves it set, so a swarm emptied that way still
// refuses other classes.
void Swarm::add_drone(Rover& drone) {
    std::string name = drone.drone_class->class_name();
    if (drone_class && *drone_class != name)
        throw std::invalid_argument("This swarm accepts only drones of class " + *drone_class);
    if (!drone_class) drone_class = name;
    members.push_back(&drone);
}

bool Swarm::contains(const Rover& drone) const {
    return std::find(members.begin(), members.end(), &drone) != members.end();
}

void Swarm::purify() {
    std::erase_if(members, [](const Rover* r) { return !r->alive(); });
}

Mode* Swarm::mode() { return members.empty() ? nullptr : members.front()->mode(); }

void Swarm::set_mode(const StrategyKind& kind) {
    for (Rover* r : members) r->set_mode(kind);
}

std::vector<SceneObject*> Swarm::get_possible_targets() {
    // What one member sees, all members know: each target once, at its first appearance.
    std::vector<SceneObject*> targets;
    // The set only tests for duplicates; the vector keeps the order. Members seeing {x, y} and {y,
    // z} give x, y, z.
    std::unordered_set<SceneObject*> seen;
    for (Rover* r : members)
        for (SceneObject* t : r->get_possible_targets())
            if (seen.insert(t).second) targets.push_back(t);
    return targets;
}

void Swarm::set_target(SceneObject* target) {
    for (Rover* r : members) r->set_target(target);
}

void Swarm::detonate() {
    // A member destroyed by an earlier member's blast does nothing.
    for (Rover* r : members) r->detonate();
}

void Swarm::walk(StateArchive& archive) {
    // A drone's number takes at least one byte. The scene's drones have to be restored before this
    // walk.
    std::size_t count = archive.items(members.size(), 1);
    if (archive.reading()) members.assign(count, nullptr);
    for (Rover*& member : members) archive.rover(member, true);
    archive.field(drone_class);
}
