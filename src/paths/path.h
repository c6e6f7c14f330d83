#pragma once

#include "paths/point_collection.h"

// The player's drawn path: its diamonds joined by lines in the order they were set.
class Path : public PointCollection {
public:
    static constexpr Color COLOR{255, 100, 200};

    explicit Path(Scene& scene);

    std::string text() const override { return "Path"; }
    void get_drawing_functions(double scale, DrawEntries& out) const override;
};
