#pragma once

#include <functional>
#include <memory>

#include "ux/triggers/trigger.h"

class Game;

// Opens one submenu that lives for the whole run, so it keeps its state between openings. Made
// without a submenu it closes whatever submenu is open ("Back", "Cancel").
class SubmenuTrigger : public Trigger {
public:
    SubmenuTrigger(TextSource name, Key key_code, Game& game, ObjectAtPosition* submenu);

    Game& game;
    ObjectAtPosition* submenu;
};

// Makes a new submenu of its kind at every opening and opens it; the trigger keeps the one it made
// last until the next opening.
class SubmenuClassTrigger : public SubmenuTrigger {
public:
    using Factory = std::function<std::unique_ptr<ObjectAtPosition>()>;

    SubmenuClassTrigger(TextSource name, Key key_code, Game& game, Factory submenu_class);

    Factory submenu_class;

private:
    std::unique_ptr<ObjectAtPosition> current_;
};
