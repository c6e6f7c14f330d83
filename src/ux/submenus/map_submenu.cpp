/*
 * Gives the map layers one switch key each, with every switch bound to the visible flag of its
 * layer in the map display. A switch finds its layer by name, so the names here have to match
 * those in MapDisplay::layer_names.
 */
#include "ux/submenus/map_submenu.h"

#include "ux/map_display.h"
#include "ux/ux.h"

MapLayerSwitch::MapLayerSwitch(Key key_code, UX& ux, std::string layer_name, std::optional<std::string> visible_name)
    : KbSwitch(visible_name.value_or(layer_name), key_code, BoolSetting::through([&ux, layer_name]() -> bool* {
                   // Looked up through a function because the map display may not exist; a null
                   // pointer then stands for no setting, as it does for an unknown name.
                   MapLayer* layer = ux.map_display ? ux.map_display->get_layer(layer_name) : nullptr;
                   return layer ? &layer->visible : nullptr;
               })),
      layer_name(layer_name) {}

MapSubmenu::MapSubmenu(Game& game, UX& ux) : Submenu(game, "Map") {
    // The optional third argument changes only the label: "rovers" is listed as "drones" but still
    // looked up as "rovers".
    auto layer = [&ux](char key, std::string name, std::optional<std::string> shown = {}) {
        return std::make_unique<MapLayerSwitch>(keys::letter(key), ux, std::move(name), std::move(shown));
    };
    set_items(items_of(layer('D', "rovers", "drones"), layer('V', "vision_circles"), layer('H', "history"),
                       layer('O', "objects"), layer('N', "entity_names"),
                       layer('S', "static_object_names", "static names"), layer('A', "entity_data"),
                       layer('P', "paths_and_areas", "paths")));
}
