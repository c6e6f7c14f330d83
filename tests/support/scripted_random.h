#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "services.h"

// A random source that answers from a queue the test fills, and the smallest value of the range
// once the queue is empty. Remembers every range it was asked for, in order.
class ScriptedRandom : public RandomSource {
public:
    int uniform_int(int lo, int hi) override {
        calls.emplace_back(lo, hi);
        if (answers.empty()) return lo;
        int value = answers.front();
        answers.pop_front();
        return value;
    }
    std::deque<int> answers;
    std::vector<std::pair<int, int>> calls;
};
