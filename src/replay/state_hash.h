#pragma once

#include <cstdint>

class Game;

// A fingerprint of the battle as it stands: every drone's position, heading, speeds, damage and
// strategy, the bases' damage, the budget, the frame counter, the selection, the swarms and the
// drawn path. Two battles with the same fingerprint play on the same; a replay compares it with
// the one recorded to find the first frame where the game plays differently.
std::uint64_t battle_state_hash(const Game& game);
