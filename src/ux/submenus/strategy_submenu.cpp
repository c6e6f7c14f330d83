/*
 * Fills a submenu with one trigger per strategy kind and a last one that swaps in the waypoints
 * dialog. The strategy triggers act on the selected unit and close the submenu themselves, so no
 * selection is tracked here.
 */
#include "ux/submenus/strategy_submenu.h"

#include "game.h"
#include "modes/mode.h"
#include "ux/triggers/driver_mode_trigger.h"

StrategySubmenu::StrategySubmenu(Game& game, ObjectAtPosition& waypoints_dialog) : Submenu(game, "Select strategy") {
    // The trigger keeps only a reference to the kind, so what strategy_kind returns has to outlive
    // this submenu.
    auto mode = [&game](Key key, std::string_view kind) {
        return std::make_unique<DriverModeTrigger>(key, game, strategy_kind(kind));
    };
    set_items(items_of(mode(keys::Left, "ModeTurnLeft"), mode(keys::Right, "ModeTurnRight"),
                       mode(keys::letter('R'), "RoamAndDestroy"), mode(keys::letter('F'), "FindEnemyBase"),
                       mode(keys::letter('D'), "DestroyEnemyBase"), mode(keys::letter('E'), "DestroyClosestEnemy"),
                       mode(keys::letter('O'), "MerryGoRound"),
                       // The dialog takes this submenu's place; Escape there goes back to the main menu.
                       std::make_unique<Trigger>("Waypoints", keys::letter('W'),
                                                 [&game, &waypoints_dialog] { game.set_submenu(&waypoints_dialog); })));
}
