#pragma once

#include <memory>

#include "ux/submenus/submenu.h"

// "Quit program?": Return ends the battle after the current frame; S ends it too, to be kept and
// continued in a later run ("Suspend").
std::unique_ptr<Submenu> make_quit_submenu(Game& game);
