#pragma once

#include "scene/objects/scene_object.h"

// One stone of the ring that marks the edge of the battlefield: a green dot, visible from the
// start and for good, with no name label.
class Borderstone : public SceneObject {
public:
    static constexpr Color COLOR{0, 200, 10};

    Borderstone(double x, double y);

    bool seen_forever() const override { return true; }
    std::string text() const override { return ""; }
    std::vector<std::string> get_texts() const override { return {}; }
};
