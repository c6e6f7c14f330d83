#include "ux/submenus/quit_submenu.h"

#include "game.h"
#include "ux/triggers/trigger.h"

std::unique_ptr<Submenu> make_quit_submenu(Game& game) {
    // The submenu is not closed first: the battle ends with it on screen.
    return std::make_unique<Submenu>(
        game, "Quit program?",
        items_of(std::make_unique<Trigger>("Quit", keys::Return, [&game] { game.quit(); }),
                 std::make_unique<Trigger>("Suspend", keys::letter('s'), [&game] { game.suspend(); })));
}
