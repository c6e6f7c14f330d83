/*
 * Adds the relay side to what DamageableObject shows. The online state is asked of the scene on
 * each call, which searches the relays again, and a wreck gets neither that line nor the ring.
 */
#include "scene/objects/connectable.h"

#include "scene/scene.h"

bool ConnectableObject::is_online() const { return scene.is_online(*this); }

std::vector<std::string> ConnectableObject::get_texts() const {
    auto lines = DamageableObject::get_texts();
    if (alive()) lines.push_back(is_online() ? "online" : "offline");
    return lines;
}

void ConnectableObject::get_drawing_functions(double scale, DrawEntries& out) const {
    DamageableObject::get_drawing_functions(scale, out);
    if (!alive()) return;
    auto range = downlink_connection_distance();
    if (range) out.push_back({CircleShape{*range * scale, colors::yellow, 1}, {0, 0}, map_layer()});
}
