#pragma once

#include <memory>
#include <vector>

#include "ux/groups.h"

class Game;
class UX;
class Submenu;
class StrategySubmenu;
class MapSubmenu;
class GallerySubmenu;
class WaypointsDialog;

// The submenus and the dialog that live for the whole run, made before the main menu. The spawn
// submenu is not among them: its trigger makes a new one at each opening.
class Menus {
public:
    Menus(Game& game, UX& ux);
    ~Menus();
    Menus(const Menus&) = delete;
    Menus& operator=(const Menus&) = delete;

    std::unique_ptr<WaypointsDialog> waypoints_dialog;
    std::unique_ptr<StrategySubmenu> submenu_driver;
    std::unique_ptr<MapSubmenu> submenu_map;
    std::unique_ptr<Submenu> submenu_help;
    std::unique_ptr<Submenu> submenu_quit;
    std::unique_ptr<GallerySubmenu> submenu_gallery;
};

using PlacedObjects = std::vector<std::unique_ptr<ObjectAtPosition>>;

// Places the groups of one column one under another: the first at (x, y), each next one 2 pixels
// below the previous one. An object without a height does not move the next one down.
void build_menu_column(PlacedObjects& out, MenuItems groups, double x, double y);

// The main menu, in drawing and key order: the Program, Unit, Battlefield and Paths groups in the
// first column, the Stats group in the second, the frame-time graph and the title line.
PlacedObjects entire_menu(Game& game, UX& ux, Menus& menus);
