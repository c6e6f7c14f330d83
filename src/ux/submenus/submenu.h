#pragma once

#include <string>

#include "ux/groups.h"

class Game;

// The 300-pixel group of the submenus.
class WideControlGroup : public ControlGroup {
public:
    static constexpr int WIDE_WIDTH = 300;
    WideControlGroup(TextSource name, MenuItems items) : ControlGroup(std::move(name), std::move(items), WIDE_WIDTH) {}
};

// A modal menu drawn at (30, 30) in place of the main menu: a wide group titled with its name,
// "Back" on Escape first, then its own items.
class Submenu : public ObjectAtPosition {
public:
    static constexpr Vec2 POSITION{30, 30};

    Submenu(Game& game, std::string name, MenuItems items);

    Game& game;
    const std::string name;

    ControlGroup* group() const { return static_cast<ControlGroup*>(get_object()); }

protected:
    // For submenus that build their items once they are made.
    Submenu(Game& game, std::string name);
    // A new group with "Back" in front of the items.
    std::unique_ptr<ControlGroup> _get_control_group(MenuItems items);
    // Puts a group made of these items in place of the old one.
    void set_items(MenuItems items) { set_object(_get_control_group(std::move(items))); }
};
