#pragma once

#include <cstdint>
#include <random>

#include "services.h"

// Uniform draws from a Mersenne Twister: the same seed gives the same battlefield.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    int uniform_int(int lo, int hi) override { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

private:
    std::mt19937_64 engine_;
};
