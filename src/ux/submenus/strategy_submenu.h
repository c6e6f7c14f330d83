#pragma once

#include "ux/submenus/submenu.h"

// "Select strategy": turning, roaming and hunting strategies for the selected unit, and the way to
// the waypoints dialog.
class StrategySubmenu : public Submenu {
public:
    StrategySubmenu(Game& game, ObjectAtPosition& waypoints_dialog);
};
