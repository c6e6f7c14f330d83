#pragma once

#include <cstdint>
#include <locale>
#include <random>
#include <sstream>

#include "services.h"

// Uniform draws from a Mersenne Twister: the same seed gives the same battlefield.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    int uniform_int(int lo, int hi) override { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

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
