#pragma once

#include <memory>

#include "ux/submenus/submenu.h"

// "Help": the keys that are not listed in the main menu.
std::unique_ptr<Submenu> make_help_submenu(Game& game);
