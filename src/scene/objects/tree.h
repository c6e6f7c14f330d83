#pragma once

#include "scene/objects/scene_object.h"

// A tree: a trunk ring and a crown ring around its centre. Once seen it stays on the map.
class Tree : public SceneObject {
public:
    static constexpr Color COLOR{0, 70, 10};

    Tree(double x, double y, double radius_trunk, double radius_crown);

    const double radius_trunk;
    const double radius_crown;

    std::string_view map_layer_for_name() const override { return "static_object_names"; }
    bool seen_forever() const override { return true; }
    std::string text() const override { return "Tree"; }
    std::vector<std::string> get_texts() const override { return {}; }
    // The trunk ring, then the crown ring, both 2 pixels wide and following the zoom.
    void get_drawing_functions(double scale, DrawEntries& out) const override;
};
