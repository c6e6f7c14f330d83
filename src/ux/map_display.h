#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "helpers.h"

class UX;

// One named layer of the map and whether it is shown.
struct MapLayer {
    std::string name;
    bool visible;
};

// Draws the battlefield objects the player can see, on nine named layers that can be shown or
// hidden one by one, with each object's texts and name beside it. Keeps the layer switches in
// map.json.
class MapDisplay {
public:
    // Bottom first: the drawing order.
    static constexpr std::array<std::string_view, 9> layer_names{"vision_circles", "rovers",      "objects",
                                                                 "entity_names",   "entity_data", "static_object_names",
                                                                 "geometry",       "history",     "paths_and_areas"};

    // Builds the layers with their defaults (all shown except "history"), then reads map.json.
    explicit MapDisplay(UX& ux);

    UX& ux;
    std::vector<MapLayer> layers;
    // Whether the walks over the objects ask memory for the ones a few steps ahead; the benchmarks
    // switch it off to measure what it brings.
    bool prefetch = true;

    // The layer of that name, or nullptr.
    MapLayer* get_layer(std::string_view layer_name);
    const MapLayer* get_layer(std::string_view layer_name) const;
    // Whether the layer of that name exists and is shown.
    bool is_shown(std::string_view layer_name) const;

    // The whole map, once per frame. Throws std::logic_error for a drawing entry that names no
    // layer: a programming error.
    void draw();

    std::filesystem::path filename() const;
    // Takes the switches from map.json when it exists. A file that is no JSON object is kept as
    // map.json.bad; a value that is no boolean is ignored with a warning; neither stops the game.
    void deserialize();
    // Writes the nine switches in layer order.
    void serialize() const;
    // The text of map.json.
    std::string file_text() const;

private:
    // The drawing entries of a frame, kept so that the next frame reuses their memory.
    DrawEntries entries_space_;
};
