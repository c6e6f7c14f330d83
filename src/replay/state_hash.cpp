/*
 * Fingerprints a battle by delegating to the snapshot code's hash.
 */
#include "replay/state_hash.h"

#include "snapshot/snapshot.h"

std::uint64_t battle_state_hash(const Game& game) { return snapshot::state_hash(game); }
