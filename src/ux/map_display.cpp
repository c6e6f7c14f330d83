#include "ux/map_display.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "game.h"
#include "io/json_file.h"
#include "io/json_reader.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "ux/screen.h"
#include "ux/ux.h"

namespace {

constexpr Vec2 NAME_OFFSET{15, -10};
constexpr Vec2 FIRST_TEXT_OFFSET{15, 5};
constexpr double TEXT_LINE_HEIGHT = 15;
constexpr int LABEL_FONT = 2;

// Where the n-th text line beside an object starts: (15, 5), (15, 20), then 15 pixels lower each.
Vec2 text_offset(std::size_t line) { return FIRST_TEXT_OFFSET + Vec2{0, TEXT_LINE_HEIGHT * double(line)}; }

std::optional<std::size_t> layer_index(std::string_view name) {
    for (std::size_t i = 0; i < MapDisplay::layer_names.size(); ++i)
        if (MapDisplay::layer_names[i] == name) return i;
    return std::nullopt;
}

// How far a label of some bytes may reach, from the measure of one letter of the label font. Every
// glyph of the monospaced font advances by one cell (a wide one by two, and it takes at least three
// bytes of UTF-8) and none reaches more than a line beyond its cell; twice that is the bound taken.
struct LabelReach {
    double cell = 0;
    double line = 0;
    double width(std::size_t bytes) const { return 2 * (double(bytes) * cell + line); }
    double height() const { return 2 * line; }
};

// Everything a wreck draws on the map lies within its cross and its two labels: "wreck" below the
// name. A drone's wreck shows no vision or relay circle and its texts never change, so the box is
// known without building any text or drawing entry: from its class and the length of its number.
// True when that box lies wholly outside the window with a margin; a box with a NaN in it is never
// outside, and such an object takes the usual way.
bool wreck_outside(const DroneClass& drone_class, std::size_t number_bytes, Vec2 at, Size window,
                   const LabelReach& label) {
    constexpr double margin = 4;
    const double cross = drone_class.wreck_cross_size();
    const std::size_t name_bytes = drone_class.class_name().size() + 1 + number_bytes;
    const double left = at.x + std::min(-std::abs(cross), NAME_OFFSET.x - label.line) - margin;
    const double right =
        at.x + std::max({std::abs(cross), NAME_OFFSET.x + label.width(std::max<std::size_t>(name_bytes, 5))}) + margin;
    const double top = at.y + std::min(-std::abs(cross), NAME_OFFSET.y - label.line) - margin;
    const double bottom = at.y + std::max(std::abs(cross), FIRST_TEXT_OFFSET.y + label.height()) + margin;
    return right < 0 || bottom < 0 || left > window.w || top > window.h;
}

}  // namespace

MapDisplay::MapDisplay(UX& ux) : ux(ux) {
    for (auto name : layer_names) layers.push_back({std::string(name), name != "history"});
    deserialize();
}

MapLayer* MapDisplay::get_layer(std::string_view layer_name) {
    for (auto& layer : layers)
        if (layer.name == layer_name) return &layer;
    return nullptr;
}

const MapLayer* MapDisplay::get_layer(std::string_view layer_name) const {
    return const_cast<MapDisplay*>(this)->get_layer(layer_name);
}

bool MapDisplay::is_shown(std::string_view layer_name) const {
    const MapLayer* layer = get_layer(layer_name);
    return layer && layer->visible;
}

void MapDisplay::draw() {
    Game& game = ux.game;
    if (!game.scene) return;
    const Vec2 centre = game.get_map_position().vector2();
    const double scale = ux.screen.pixels_per_meter();
    const auto& objects = game.scene->get_all_visible_objects();

    // Each object is asked for its entries once per frame, all into one list; sorting them into one
    // bucket per layer, in object order and entry order, keeps the stacking of drawing layer after
    // layer.
    struct Placed {
        std::size_t entry;  // in `entries`
        Vec2 point;
    };
    DrawEntries& entries = entries_space_;
    entries.clear();
    std::vector<Vec2> points(objects.size());
    // Wrecks wholly outside the window: nothing of theirs is asked for or drawn.
    std::vector<char> away(objects.size(), 0);
    std::array<std::vector<Placed>, layer_names.size()> buckets;
    const Size window = ux.canvas().size();
    const Size letter = ux.text_size("W", LABEL_FONT);
    const LabelReach reach{double(letter.w), double(letter.h)};
    // Wrecks with a sketch are placed from it first, so that those off the window are never read.
    const auto& sketches = game.scene->get_visible_wreck_sketches();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (const WreckSketch* wreck = sketches[i]) {
            points[i] = ux.screen.world_to_screen(wreck->place, centre);
            away[i] = wreck_outside(*wreck->drone_class, wreck->number_bytes, points[i], window, reach);
        }
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (prefetch && i + PREFETCH_AHEAD < objects.size() && !away[i + PREFETCH_AHEAD])
            prefetch_object(objects[i + PREFETCH_AHEAD]);
        if (away[i]) continue;
        if (!sketches[i]) {
            points[i] = ux.screen.world_to_screen(objects[i]->position().vector2(), centre);
            const Rover* rover = objects[i]->as_rover();
            if (rover && !rover->alive() &&
                wreck_outside(*rover->drone_class, rover->ip.size(), points[i], window, reach)) {
                away[i] = 1;
                continue;
            }
        }
        const std::size_t first = entries.size();
        objects[i]->get_drawing_functions(scale, entries);
        for (std::size_t k = first; k < entries.size(); ++k) {
            auto index = layer_index(entries[k].layer);
            if (!index)
                throw std::logic_error("'" + std::string(entries[k].layer) + "' is not a valid MapDisplay layer name");
            buckets[*index].push_back({k, points[i] + entries[k].offset});
        }
    }
    Canvas& canvas = ux.canvas();
    for (std::size_t l = 0; l < layers.size(); ++l) {
        if (!layers[l].visible) continue;
        const std::vector<Placed>& bucket = buckets[l];
        for (std::size_t k = 0; k < bucket.size(); ++k) {
            if (prefetch && k + PREFETCH_AHEAD < bucket.size())
                __builtin_prefetch(&entries[bucket[k + PREFETCH_AHEAD].entry]);
            draw_shape(canvas, entries[bucket[k].entry].shape, bucket[k].point);
        }
    }

    const bool data_shown = is_shown("entity_data");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (prefetch && i + PREFETCH_AHEAD < objects.size() && !away[i + PREFETCH_AHEAD])
            prefetch_object(objects[i + PREFETCH_AHEAD]);
        if (away[i]) continue;
        const SceneObject& object = *objects[i];
        // An object whose own layer is hidden shows neither texts nor name.
        const MapLayer* own_layer = get_layer(object.map_layer());
        if (own_layer && !own_layer->visible) continue;
        std::optional<Color> color = object.get_color();
        if (!color) continue;
        if (data_shown) {
            std::vector<std::string> texts = object.get_texts();
            for (std::size_t line = 0; line < texts.size(); ++line)
                ux.draw_text(texts[line], points[i] + text_offset(line), *color, std::nullopt, LABEL_FONT);
        }
        if (is_shown(object.map_layer_for_name())) {
            std::string name = object.label();
            if (!name.empty()) ux.draw_text(name, points[i] + NAME_OFFSET, *color, std::nullopt, LABEL_FONT);
        }
    }
}

std::filesystem::path MapDisplay::filename() const { return ux.game.services.data_dir / "map.json"; }

void MapDisplay::deserialize() {
    Logger& logger = ux.game.logger;
    auto json = read_json_file(filename(), logger);
    if (!json) return;
    if (!json->is_object()) {
        keep_bad_copy(filename(), logger, "not a JSON object");
        return;
    }
    for (const auto& [key, value] : json->items()) {
        MapLayer* layer = get_layer(key);
        if (!layer) continue;
        if (auto shown = JsonValue(&value, key).boolean())
            layer->visible = *shown;
        else
            logger.warning("Map layer '" + key + "' in " + filename().string() +
                           " is not true or false; it keeps its default");
    }
}

std::string MapDisplay::file_text() const {
    OrderedJson json = OrderedJson::object();
    for (const auto& layer : layers) json[layer.name] = layer.visible;
    return dump_json(json);
}

void MapDisplay::serialize() const {
    if (!write_file_atomically(filename(), file_text()))
        ux.game.logger.warning("Could not write " + filename().string());
}
