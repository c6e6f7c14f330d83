#pragma once

#include "scene/objects/scene_object.h"

class RandomSource;

// An axis-parallel rectangle on the ground, standing on its south-west corner: it covers x to
// x + width and y to y + height.
class Rectangle : public SceneObject {
public:
    static constexpr Color COLOR{100, 100, 100};

    Rectangle(double x, double y, double width, double height);

    double width() const { return width_; }
    double height() const { return height_; }

    std::string_view map_layer() const override { return "geometry"; }
    virtual std::string class_name() const { return "Rectangle"; }
    std::string text() const override { return class_name(); }
    // "[x, y, width, height]", whole numbers without a decimal point.
    std::vector<std::string> get_texts() const override;
    // An outline rising from the south-west corner.
    void get_drawing_functions(double scale, DrawEntries& out) const override;

protected:
    double width_;
    double height_;
};

// An unknown object: a rectangle of random whole size from 5 to 39 metres on each side, drawn by
// the object itself (width first). Once seen it stays on the map.
class RandomUnknownObject : public Rectangle {
public:
    static constexpr int size_limits[2] = {5, 40};  // the upper limit is excluded

    RandomUnknownObject(double x, double y, RandomSource& random);
    // One drawn before, of this size: a restored battle's.
    RandomUnknownObject(double x, double y, double width, double height) : Rectangle(x, y, width, height) {}

    std::string_view map_layer() const override { return "objects"; }
    std::string_view map_layer_for_name() const override { return "static_object_names"; }
    bool seen_forever() const override { return true; }
    std::string class_name() const override { return "unknown_object"; }
};
