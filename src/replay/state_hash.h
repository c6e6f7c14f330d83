#pragma once

#include <cstdint>

class Game;

// A fingerprint of the battle as it stands: of everything a snapshot of it holds (see
// snapshot/battle_walk.h), worked out by the same walk. Two battles with the same fingerprint play on
// the same; a replay compares it with the one recorded to find the first frame where the game plays
// differently.
std::uint64_t battle_state_hash(const Game& game);
