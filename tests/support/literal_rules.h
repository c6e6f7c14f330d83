#pragma once

#include <vector>

class ConnectableObject;
class Scene;

// The battlefield's rules as written, one plain comparison after another, without any of the scene's
// speed-ups: what the tests hold the scene's answers against, and what the frame benchmark measures
// the speed-ups by.

// The fog-of-war rule: given the flags before the frame, an object of get_all_objects() is shown when
// it stays seen once seen and was seen, when some own live drone has it within its detection
// distance, or when it is a home base. One answer per object, in that order.
std::vector<bool> literal_visibility(const Scene& scene);

// The relay rule: X is online when a chain of distinct alive own objects leads from it to a home
// base, each link's relay range greater than its distance to the object before it. Tries every
// chain: fine for the handful of relays of a test or a battle with one transponder.
bool literal_online(const Scene& scene, const ConnectableObject& x);
