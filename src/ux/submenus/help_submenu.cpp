/*
 * Builds a submenu of four fixed text rows, which describe keys but do not bind them.
 */
#include "ux/submenus/help_submenu.h"

#include "ux/texts.h"

std::unique_ptr<Submenu> make_help_submenu(Game& game) {
    return std::make_unique<Submenu>(
        game, "Help",
        items_of(std::make_unique<Text>("Arrows  : move drone"), std::make_unique<Text>("SPACE   : stop drone"),
                 std::make_unique<Text>("W,A,S,D : move map"), std::make_unique<Text>("PAUSE,F9: pause battle")));
}
