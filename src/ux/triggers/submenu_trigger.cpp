#include "ux/triggers/submenu_trigger.h"

#include "game.h"

SubmenuTrigger::SubmenuTrigger(TextSource name, Key key_code, Game& game, ObjectAtPosition* submenu)
    : Trigger(std::move(name), key_code, [this] { this->game.set_submenu(this->submenu); }),
      game(game),
      submenu(submenu) {}

SubmenuClassTrigger::SubmenuClassTrigger(TextSource name, Key key_code, Game& game, Factory submenu_class)
    : SubmenuTrigger(std::move(name), key_code, game, nullptr), submenu_class(std::move(submenu_class)) {
    callback = [this] {
        // Opened only from the main menu, so the submenu made last is not on screen any more.
        current_ = this->submenu_class();
        submenu = current_.get();
        this->game.set_submenu(submenu);
    };
}
