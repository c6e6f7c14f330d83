/*
 * Shows one class of the player's drone set as a list of rows and lets the player step through,
 * clone, tune or delete classes. drone_index is the shared state: the row callbacks read the class
 * through it, and each action changes it and then rebuilds the rows. The rebuild is needed because
 * player-made classes get different rows from the others.
 */
#include "ux/submenus/gallery_submenu.h"

#include "chassis/chassis.h"
#include "game.h"
#include "io/json_file.h"
#include "ux/submenus/gallery_setters.h"
#include "ux/texts.h"
#include "ux/triggers/trigger.h"

GallerySubmenu::GallerySubmenu(Game& game, std::string name) : Submenu(game, std::move(name)) { _build_items(); }

DroneClassPtr GallerySubmenu::_selected_drone() {
    const auto& classes = game.own_drone_set.classes;
    if (classes.empty()) return nullptr;
    // The set can have become shorter since the index was stored; an index of 4 with 3 classes
    // left goes back to the first.
    if (drone_index >= classes.size()) drone_index = 0;
    return classes[drone_index];
}

void GallerySubmenu::_build_items() {
    DroneClassPtr shown = _selected_drone();
    // Decided once per build, so the choice of rows stays fixed until the next call, even though
    // their values are read live.
    bool player_made = shown && shown->user_defined();
    // Every row reads the class at drone_index when it is drawn.
    auto selected = [this] { return _selected_drone(); };
    // Wraps a formatter so that it runs on the class selected at that time and gives an empty text
    // when the set is empty.
    auto text = [selected](std::function<std::string(const DroneClass&)> show) {
        return std::make_unique<Text>([selected, show] {
            DroneClassPtr drone_class = selected();
            return drone_class ? show(*drone_class) : std::string();
        });
    };

    MenuItems items;
    items.push_back(std::make_unique<Trigger>("Next drone", keys::Tab, [this] { cycle(); }));
    items.push_back(std::make_unique<Trigger>("Clone drone", keys::letter('C'), [this] { clone_selected_drone(); }));
    if (player_made)
        items.push_back(
            std::make_unique<Trigger>("Delete drone", keys::letter('X'), [this] { delete_selected_drone(); }));
    items.push_back(std::make_unique<Text>("----------"));
    items.push_back(text([](const DroneClass& c) { return c.class_name(); }));
    items.push_back(text([](const DroneClass& c) { return "Price: " + std::to_string(c.get_price()) + " points"; }));
    // Player-made classes get adjustable setters; the others show the same three values as plain
    // text.
    if (player_made) {
        items.push_back(std::make_unique<WarheadStrengthSetter>(selected));
        items.push_back(std::make_unique<DurabilitySetter>(selected));
        items.push_back(std::make_unique<DetectDistanceSetter>(selected));
    } else {
        items.push_back(
            text([](const DroneClass& c) { return "Warhead strength: " + number_text(c.detonation_damage()); }));
        items.push_back(text([](const DroneClass& c) { return "Durability: " + number_text(c.max_damage()); }));
        items.push_back(text([](const DroneClass& c) {
            return "Target detection distance: " + number_text(c.detect_distance()) + " m";
        }));
    }
    items.push_back(text([](const DroneClass& c) {
        const ChassisKind* chassis = c.chassis_class();
        // A class may have no chassis kind, and the speed then reads as a dash.
        return "Max. speed: " + (chassis ? number_text(chassis->max_speed) : std::string("-")) + " m/s";
    }));
    set_items(std::move(items));
}

void GallerySubmenu::cycle() {
    ++drone_index;
    // With 3 classes the index goes from 2 to 3 and back to 0; an empty set also ends at 0.
    if (drone_index >= game.own_drone_set.classes.size()) drone_index = 0;
    _build_items();
}

void GallerySubmenu::clone_selected_drone() {
    DroneClassPtr shown = _selected_drone();
    if (!shown) return;
    // At the limit the drone set posts its error and makes nothing; the last class is shown then.
    game.own_drone_set.clone(shown);
    // A class was found above, so the set is not empty and the subtraction does not wrap: 6
    // classes give index 5.
    drone_index = game.own_drone_set.classes.size() - 1;
    _build_items();
}

void GallerySubmenu::delete_selected_drone() {
    DroneClassPtr shown = _selected_drone();
    // The delete row exists only for player-made classes, and this test keeps the same rule for
    // direct calls.
    if (!shown || !shown->user_defined()) return;
    game.own_drone_set.delete_class(shown);
    drone_index = 0;
    _build_items();
}
