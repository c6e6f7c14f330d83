/*
 * Builds the dialog around one switch and, on OK, passes its choice to the directly controlled
 * rover.
 */
#include "ux/dialogs/waypoints_dialog.h"

#include "game.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "ux/switches.h"

WaypointsDialog::WaypointsDialog(Game& game) : Dialog(game, "Follow waypoints") {
    set_items(items_of(std::make_unique<KbSwitch>("Loop", keys::letter('L'), BoolSetting::of(loop))));
}

void WaypointsDialog::on_ok() {
    game.set_submenu(nullptr);
    Rover* rover = game.rover;
    // A selected swarm is not under direct control.
    if (!rover || game.selected_unit() != rover) return;
    // The flag goes in before the mode changes, so it is already set when set_mode runs.
    rover->driver.mode_waypoints_loop = loop;
    rover->set_mode(strategy_kind("ModeWaypoints"));
}
