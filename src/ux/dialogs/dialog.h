#pragma once

#include <string>

#include "ux/groups.h"

class Game;

// A small modal box at (30, 30): its own items, then "Cancel" on Escape and "OK" on Return.
class Dialog : public ObjectAtPosition {
public:
    static constexpr Vec2 POSITION{30, 30};

    Dialog(Game& game, std::string name);

    Game& game;
    const std::string name;

    // What OK does; every dialog supplies it.
    virtual void on_ok() = 0;

protected:
    // Builds the group around the dialog's own items; called by the dialog once it is made.
    void set_items(MenuItems items);
};
