#pragma once

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/sdl_canvas.h"

// The speed tricks a benchmark run uses, read from the environment variable VELMORA_TRICKS: a
// comma-separated list of name=value, each naming a trick switched on (1) or off (0), e.g.
// VELMORA_TRICKS=prefetch_texts=0 or VELMORA_TRICKS=avx2=0,prefetch_map=0. Unnamed tricks keep their
// defaults, those of the game. Names: avx2 (else SSE2), prefetch_texts (the canvas's, ahead of each
// blend), prefetch_map (the map's walks over the objects). Alternating runs with and without one of
// them (bench/alternate.py) measure what it brings.
struct BenchTricks {
    CanvasTricks canvas;
    bool prefetch_map = true;

    static BenchTricks from_environment() {
        BenchTricks t;
        const char* text = std::getenv("VELMORA_TRICKS");
        if (!text) return t;
        std::istringstream list(text);
        std::string item;
        while (std::getline(list, item, ',')) {
            const auto eq = item.find('=');
            const std::string name = item.substr(0, eq);
            const bool on = eq == std::string::npos || item.substr(eq + 1) != "0";
            if (name == "avx2")
                t.canvas.avx2 = on;
            else if (name == "prefetch_texts")
                t.canvas.prefetch_texts = on;
            else if (name == "prefetch_map")
                t.prefetch_map = on;
            else if (!name.empty())
                std::cerr << "VELMORA_TRICKS: no trick named " << name << "\n", std::exit(2);
        }
        return t;
    }
};
