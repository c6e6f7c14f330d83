#pragma once

#include <cstdint>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "services.h"

// A uniform whole number from lo to hi, both included, made from the raw 64-bit output of `engine`
// by a rule of the game's own, so that a seed gives the same numbers with every compiler and
// standard library (std::uniform_int_distribution leaves its algorithm to each library, and they
// differ). The rule: with n = hi - lo + 1 (at most 2^32), throw away the draws below 2^64 mod n,
// of which there are fewer than n, so that those left fall evenly on every remainder; the answer is
// lo + draw mod n. Fewer than one draw in 2^32 is thrown away, so almost every call takes exactly
// one draw from the engine. lo == hi still takes one, so that the draws after it do not depend on
// whether a range happened to hold a single value. lo > hi is a mistake of the caller: it throws
// std::invalid_argument and takes no draw.
template <class Engine>
int uniform_int_from(Engine& engine, int lo, int hi) {
    static_assert(Engine::min() == 0 && Engine::max() == std::numeric_limits<std::uint64_t>::max(),
                  "the rule needs every 64-bit value from the engine");
    if (lo > hi)
        throw std::invalid_argument("uniform_int: empty range from " + std::to_string(lo) + " to " +
                                    std::to_string(hi));
    const std::uint64_t n = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // 2^64 mod n, computed as (2^64 - n) mod n in 64 bits.
    const std::uint64_t threshold = (0 - n) % n;
    std::uint64_t draw = engine();
    while (draw < threshold) draw = engine();
    return static_cast<int>(lo + static_cast<std::int64_t>(draw % n));
}

// Uniform draws from a Mersenne Twister (std::mt19937_64, whose every output the C++ standard fixes):
// the same seed gives the same battlefield on every build.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    int uniform_int(int lo, int hi) override { return uniform_int_from(engine_, lo, hi); }

    // The engine's state, as the standard library writes it: its words and its position among them.
    std::optional<std::string> state() const override {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << engine_;
        return out.str();
    }
    bool set_state(const std::string& text) override {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        std::mt19937_64 engine;
        if (!(in >> engine) || !(in >> std::ws).eof()) return false;
        engine_ = engine;
        return true;
    }

private:
    std::mt19937_64 engine_;
};
