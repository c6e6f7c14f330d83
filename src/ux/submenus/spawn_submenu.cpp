#include "ux/submenus/spawn_submenu.h"

#include "game.h"
#include "scene/scene.h"
#include "ux/switches.h"
#include "ux/texts.h"

namespace {

// The key that launches the class: its spawn key, unless it has none or a pause key (from a
// hand-edited class file), which pauses and does nothing else.
std::optional<Key> launch_key(const DroneClass& drone_class) {
    std::optional<Key> key = drone_class.spawn_key();
    if (key && Game::is_pause_key(*key)) return std::nullopt;
    return key;
}

}  // namespace

SpawnTrigger::SpawnTrigger(Game& game, DroneClassPtr drone_class)
    : Trigger(drone_class->class_name() + ", price " + std::to_string(drone_class->get_price()),
              launch_key(*drone_class).value_or(0), [this] { spawn(); }),
      game(game),
      drone_class(std::move(drone_class)) {}

void SpawnTrigger::spawn() {
    // While paused nothing is launched or paid, and the menu stays open for after the pause.
    if (game.refuse_while_paused()) return;
    game.scene->spawn_swarm_from_active_home_base(drone_class);
    game.set_submenu(nullptr);
}

std::string SpawnTrigger::key_char(const UX& ux) const { return launch_key(*drone_class) ? Trigger::key_char(ux) : ""; }

bool SpawnTrigger::test_key(Keyboard& keyboard) {
    if (!launch_key(*drone_class)) return false;
    return Trigger::test_key(keyboard);
}

SpawnSubmenu::SpawnSubmenu(Game& game) : Submenu(game, "Spawn drone swarm") { set_items(_init_items()); }

MenuItems SpawnSubmenu::_init_items() {
    MenuItems items;
    for (const auto& drone_class : game.own_drone_set.classes)
        items.push_back(std::make_unique<SpawnTrigger>(game, drone_class));
    items.push_back(std::make_unique<Text>("---"));
    // The scene refuses sizes outside 1 to 10, which keeps the value in range.
    Scene* scene = game.scene;
    NumberSetting batch_size{[scene] { return std::optional<double>(scene->spawn_batch_size()); },
                             [scene](double v) { return scene->set_spawn_batch_size(static_cast<int>(v)); }};
    items.push_back(
        std::make_unique<Indicator>(std::pair{keys::Down, keys::Up}, "Swarmsize", std::move(batch_size), 1));
    return items;
}
