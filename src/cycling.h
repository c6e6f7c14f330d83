#pragma once

#include <cstddef>
#include <vector>

// The walk shared by the cycling keys (drones, swarms, home bases): the index of the candidate
// after the current one, wrapping to the first; the last candidate when the current one is not
// among them; 0 with nothing current. An index at or past the end means there is no candidate.
template <typename T>
std::size_t next_cycle_index(const std::vector<T*>& candidates, const T* current) {
    std::size_t index = 0;
    if (!current) return index;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        index = i;
        if (candidates[i] == current) return i + 1 < candidates.size() ? i + 1 : 0;
    }
    return index;
}
