/*
 * Gives the strategy to whichever unit is selected at the moment of the key press.
 */
#include "ux/triggers/driver_mode_trigger.h"

#include "game.h"
#include "modes/mode.h"
#include "unit.h"

DriverModeTrigger::DriverModeTrigger(Key key_code, Game& game, const StrategyKind& mode)
    : Trigger(std::string(mode.display_name), key_code,
              [this] {
                  Unit* unit = this->game.selected_unit();
                  if (!unit) return;
                  // `this->` picks the member over the constructor's parameter of the same name.
                  unit->set_mode(this->mode);
                  this->game.set_submenu(nullptr);
              }),
      game(game),
      mode(mode) {}
