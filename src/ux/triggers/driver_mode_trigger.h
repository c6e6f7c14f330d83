#pragma once

#include "ux/triggers/trigger.h"

class Game;
struct StrategyKind;

// A row of the strategy menu: gives the selected unit (every drone of a swarm) a new strategy of
// its kind and closes the menu. With nothing selected it does nothing and the menu stays open.
class DriverModeTrigger : public Trigger {
public:
    DriverModeTrigger(Key key_code, Game& game, const StrategyKind& mode);

    Game& game;
    const StrategyKind& mode;
};
