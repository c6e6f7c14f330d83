/*
 * Builds a submenu's group from its items, putting a "Back" trigger in front whose null submenu
 * closes the menu.
 */
#include "ux/submenus/submenu.h"

#include "ux/triggers/submenu_trigger.h"

Submenu::Submenu(Game& game, std::string name, MenuItems items) : Submenu(game, std::move(name)) {
    set_items(std::move(items));
}

// Makes no group yet; the subclass calls set_items once its own construction has got far enough.
Submenu::Submenu(Game& game, std::string name) : ObjectAtPosition(POSITION), game(game), name(std::move(name)) {}

std::unique_ptr<ControlGroup> Submenu::_get_control_group(MenuItems items) {
    MenuItems all;
    all.reserve(items.size() + 1);
    all.push_back(std::make_unique<SubmenuTrigger>("Back", keys::Escape, game, nullptr));
    for (auto& item : items) all.push_back(std::move(item));
    return std::make_unique<WideControlGroup>(name, std::move(all));
}
