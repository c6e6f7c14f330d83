#include "ux/dialogs/dialog.h"

#include "ux/triggers/submenu_trigger.h"

Dialog::Dialog(Game& game, std::string name) : ObjectAtPosition(POSITION), game(game), name(std::move(name)) {}

void Dialog::set_items(MenuItems items) {
    // Cancel closes the dialog and brings back the main menu, not the menu that opened it.
    items.push_back(std::make_unique<SubmenuTrigger>("Cancel", keys::Escape, game, nullptr));
    items.push_back(std::make_unique<Trigger>("OK", keys::Return, [this] { on_ok(); }));
    set_object(std::make_unique<ControlGroup>(name, std::move(items)));
}
