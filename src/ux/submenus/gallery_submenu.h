#pragma once

#include <cstddef>
#include <string>

#include "rovers/drone_class.h"
#include "ux/submenus/submenu.h"

// "Drone gallery": shows the classes of the drone set one at a time, clones them, and tunes and
// deletes the player's own. Made once for the whole run, so the shown class survives reopening.
class GallerySubmenu : public Submenu {
public:
    explicit GallerySubmenu(Game& game, std::string name = "Drone gallery");

    std::size_t drone_index = 0;

    // The class at drone_index in the drone set.
    DroneClassPtr _selected_drone();
    // Rows for the shown class, in a new group in place of the old one.
    void _build_items();

    // Tab: the next class, after the last the first.
    void cycle();
    // C: a player-made clone of the shown class, then shows the last class of the set.
    void clone_selected_drone();
    // X: deletes the shown player-made class, then shows the first class.
    void delete_selected_drone();
};
