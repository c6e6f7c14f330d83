#pragma once

#include "rovers/drone_class.h"
#include "ux/submenus/submenu.h"
#include "ux/triggers/trigger.h"

// A row of the spawn menu: launches a swarm of its drone class from the active home base and
// closes the menu, whether or not the base could launch anything. While the battle is paused it
// launches nothing, says so, and the menu stays open.
class SpawnTrigger : public Trigger {
public:
    SpawnTrigger(Game& game, DroneClassPtr drone_class);

    Game& game;
    const DroneClassPtr drone_class;

    void spawn();
    // A class without a spawn key (only when more than 26 player classes were restored), or with a
    // pause key as its spawn key (a hand-edited class file), is listed with an empty key cap and can
    // not be launched from here.
    std::string key_char(const UX& ux) const override;
    bool test_key(Keyboard& keyboard) override;
};

// "Spawn drone swarm", made anew at every opening: one row per class of the drone set with its
// price at the time of opening, then the swarm size.
class SpawnSubmenu : public Submenu {
public:
    explicit SpawnSubmenu(Game& game);

private:
    MenuItems _init_items();
};
