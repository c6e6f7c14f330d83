#pragma once

#include <optional>
#include <string>

#include "ux/submenus/submenu.h"
#include "ux/switches.h"

// A switch that shows or hides one layer of the map, looked up through the interface at each use.
class MapLayerSwitch : public KbSwitch {
public:
    MapLayerSwitch(Key key_code, UX& ux, std::string layer_name, std::optional<std::string> visible_name = {});

    const std::string layer_name;
};

// "Map": a switch for every map layer but "geometry"; the submenu stays open while switching.
class MapSubmenu : public Submenu {
public:
    MapSubmenu(Game& game, UX& ux);
};
