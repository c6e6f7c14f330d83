#include "snapshot/battle_walk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "game.h"
#include "scene/scene.h"
#include "snapshot/state_archive.h"
#include "snapshot/state_stream.h"
#include "swarm.h"
#include "ux/cycler.h"
#include "ux/dialogs/waypoints_dialog.h"
#include "ux/keyboard.h"
#include "ux/menu.h"
#include "ux/screen.h"
#include "ux/submenus/gallery_submenu.h"
#include "ux/submenus/map_submenu.h"
#include "ux/submenus/spawn_submenu.h"
#include "ux/submenus/strategy_submenu.h"
#include "ux/triggers/submenu_trigger.h"
#include "ux/ux.h"

namespace {

// Counters that only ever grow by a little at a time stay far below this, so that none overflows.
constexpr long long MOST_COUNT = 1LL << 62;

// The random generator's state is text of about 6.5 KB.
constexpr std::size_t MOST_RANDOM_STATE = 64 * 1024;

// The open submenu, as a snapshot numbers it.
enum OpenSubmenu : int { NO_SUBMENU, STRATEGY, MAP, HELP, QUIT, GALLERY, WAYPOINTS, SPAWN, SUBMENUS };

// Every item of the main menu's groups.
template <typename Item>
Item* find_menu_item(UX& ux) {
    for (auto& placed : ux.static_objects)
        if (auto* group = dynamic_cast<ControlGroup*>(placed->get_object()))
            for (auto& item : group->items())
                if (auto* found = dynamic_cast<Item*>(item.get())) return found;
    return nullptr;
}

int open_submenu(const Game& game) {
    const ObjectAtPosition* open = game.active_submenu;
    if (!open) return NO_SUBMENU;
    const Menus& menus = *game.ux_object->menus;
    if (open == menus.submenu_driver.get()) return STRATEGY;
    if (open == menus.submenu_map.get()) return MAP;
    if (open == menus.submenu_help.get()) return HELP;
    if (open == menus.submenu_quit.get()) return QUIT;
    if (open == menus.submenu_gallery.get()) return GALLERY;
    if (open == menus.waypoints_dialog.get()) return WAYPOINTS;
    if (dynamic_cast<const SpawnSubmenu*>(open)) return SPAWN;
    return SUBMENUS;
}

// Opens the submenu again as its key would; the spawn menu is made anew, as at every opening (the
// classes it lists cannot change while it is open).
void reopen_submenu(StateArchive& archive, Game& game, int which) {
    Menus& menus = *game.ux_object->menus;
    switch (which) {
        case NO_SUBMENU:
            game.set_submenu(nullptr);
            return;
        case STRATEGY:
            game.set_submenu(menus.submenu_driver.get());
            return;
        case MAP:
            game.set_submenu(menus.submenu_map.get());
            return;
        case HELP:
            game.set_submenu(menus.submenu_help.get());
            return;
        case QUIT:
            game.set_submenu(menus.submenu_quit.get());
            return;
        case GALLERY:
            game.set_submenu(menus.submenu_gallery.get());
            return;
        case WAYPOINTS:
            game.set_submenu(menus.waypoints_dialog.get());
            return;
        case SPAWN:
            if (auto* trigger = find_menu_item<SubmenuClassTrigger>(*game.ux_object)) {
                trigger->callback();
                return;
            }
            break;
        default:
            break;
    }
    archive.fail("no such submenu");
}

// The zoom, the open submenu, the gallery's class, the waypoints dialog's loop switch and the target
// key's position. A snapshot of a game without an interface has none of these; one read into such a
// game leaves them out.
void walk_interface(StateArchive& archive, Game& game) {
    bool present = game.ux_object && game.screen_object;
    archive.field(present);
    if (!present) return;
    const bool into = game.ux_object && game.screen_object;
    double zoom = into ? game.screen_object->pixels_per_meter() : 5;
    int submenu = NO_SUBMENU;
    std::size_t gallery = 0, target = 0;
    bool loop = false;
    TargetCycler* cycler = into ? find_menu_item<TargetCycler>(*game.ux_object) : nullptr;
    if (!archive.reading()) {
        submenu = open_submenu(game);
        if (submenu == SUBMENUS) archive.fail("an open submenu snapshots do not know");
        gallery = game.ux_object->menus->submenu_gallery->drone_index;
        loop = game.ux_object->menus->waypoints_dialog->loop;
        target = cycler ? cycler->values_index : 0;
    }
    archive.field(zoom);
    archive.field(submenu);
    archive.field(gallery);
    archive.field(loop);
    archive.field(target);
    archive.check(submenu >= NO_SUBMENU && submenu < SUBMENUS, "no such submenu");
    if (!archive.reading() || !into) return;
    if (!game.screen_object->set_pixels_per_meter(zoom)) archive.fail("a zoom out of range");
    Menus& menus = *game.ux_object->menus;
    menus.submenu_gallery->drone_index = gallery;
    // Its rows follow the class shown, and the classes have been restored.
    menus.submenu_gallery->_build_items();
    menus.waypoints_dialog->loop = loop;
    if (cycler) cycler->values_index = target;
    reopen_submenu(archive, game, submenu);
}

// The selected swarm: none, one of the battlefield's list, or an emptied one that has left the list.
void walk_selected_swarm(StateArchive& archive, Game& game) {
    Scene& scene = *game.scene;
    enum : std::size_t { NONE, EMPTIED, LISTED };
    std::size_t which = NONE;
    if (!archive.reading() && game.swarm) {
        which = EMPTIED;
        for (std::size_t i = 0; i < scene.swarms.size(); ++i)
            if (scene.swarms[i].get() == game.swarm) which = LISTED + i;
    }
    archive.field(which);
    archive.check(which < LISTED + scene.swarms.size(), "no such swarm");
    if (!archive.reading()) {
        if (which == EMPTIED) game.swarm->walk(archive);
        return;
    }
    if (which == NONE) {
        game.swarm = nullptr;
    } else if (which == EMPTIED) {
        auto swarm = std::make_unique<Swarm>();
        swarm->walk(archive);
        game.swarm = game.keep_emptied_swarm(std::move(swarm));
    } else {
        game.swarm = scene.swarms[which - LISTED].get();
    }
}

void walk_random_state(StateArchive& archive, RandomSource* random) {
    std::optional<std::string> state;
    if (!archive.reading()) state = random->state();
    bool present = state.has_value();
    archive.field(present);
    archive.check(present, "no state of the random generator");
    if (!present) return;
    if (archive.reading()) state.emplace();
    archive.field(*state, MOST_RANDOM_STATE);
    if (archive.reading() && random && !random->set_state(*state))
        archive.fail("a state the random generator cannot take");
}

// The most the head's fields after the random generator's state take: its flag and length, the
// clock's flag and three doubles, two counters, three flags, the frame rate and the start time.
static_assert(MOST_HEAD_BYTES >= MOST_RANDOM_STATE + 1 + 3 + (1 + 3 * 8) + 2 * 10 + 3 + 8 + (1 + 8));

// The wall clock of a game clock that is only read back: it tells no time, as a game clock that no
// frame has set tells none of the battle's.
class NoWallClock : public Clock {
public:
    double now() const override { return std::numeric_limits<double>::quiet_NaN(); }
    void sleep(double) override {}
};

// The upgrade steps of a battle's state, by the layout whose fields they make up from an older
// state's (StateLayout): none yet, the first layout being the only one.
constexpr std::array<UpgradeStep<Game>, 0> BATTLE_UPGRADES{};

}  // namespace

void walk_battle_head(StateArchive& archive, const BattleHead& head) {
    walk_random_state(archive, head.random);
    head.clock.walk(archive);
    archive.field(head.loop);
    archive.check(head.loop >= 0 && head.loop <= MOST_COUNT, "a frame counter out of range");
    archive.field(head.score);
    archive.check(head.score >= -MOST_COUNT && head.score <= MOST_COUNT, "a budget out of range");
    archive.field(head.running);
    archive.field(head.paused);
    archive.field(head.fps);
    archive.check(head.fps >= 0, "a negative frame rate");
    archive.field(head.path_definition_mode);
    archive.seconds(head.start_time);
}

std::string check_summary_seconds(std::string_view head, StateLayout layout, double seconds) {
    NoWallClock wall;
    GameClock clock(wall);
    long long loop = 0, score = 0;
    bool running = false, paused = false, path_definition_mode = false;
    double fps = 0;
    std::optional<double> start_time;
    StateReader reader(head, layout);
    try {
        walk_battle_head(reader, {nullptr, clock, loop, score, running, paused, fps, path_definition_mode, start_time});
    } catch (const SnapshotError& e) {
        return std::string("corrupted state: ") + e.what();
    }
    if (start_time && !clock.is_set()) return "corrupted data (a summary of a battle whose clock never ran)";
    // As Game::game_duration() gives them, and summarize() none before the start.
    const double told = start_time ? clock.now() - *start_time : 0;
    if (told != seconds) return "corrupted data (the summary's time differs from the state's)";
    return {};
}

void walk_battle(StateArchive& archive, Game& game) {
    Scene& scene = *game.scene;
    archive.set_battle(scene, game.own_drone_set.builtins);
    walk_battle_head(archive, {&game.services.random, game.game_clock, game.loop, game.score, game.running, game.paused,
                               game.fps, game.path_definition_mode, game.start_time});
    archive.field(game.exit_message);

    // The drone set's classes before the drones, so that the player's records come in its order.
    auto& classes = game.own_drone_set.classes;
    std::size_t count = archive.items(classes.size(), 1);
    if (archive.reading()) classes.assign(count, nullptr);
    for (auto& drone_class : classes) {
        archive.drone_class(drone_class);
        archive.check(drone_class && class_builds_drones(*drone_class), "a drone set class that builds no drone");
    }

    scene.walk(archive);

    archive.rover(game.rover);
    walk_selected_swarm(archive, game);
    game.status_bar.walk(archive);

    Graph& graph = game.graph;
    count = archive.items(graph.values.size(), 8, Graph::MAX_LENGTH);
    if (archive.reading()) graph.values.assign(count, 0);
    for (double& value : graph.values) {
        archive.field(value);
        archive.check(value >= 0, "a negative frame time");
    }
    archive.field(graph.max_value);

    walk_interface(archive, game);

    bool keyboard = game.keyboard != nullptr;
    double last_event = keyboard ? game.keyboard->last_event : 0;
    archive.field(keyboard);
    if (keyboard) archive.seconds(last_event);
    if (archive.reading() && keyboard && game.keyboard) game.keyboard->last_event = last_event;

    if (archive.reading()) {
        upgrade(game, archive.layout(), std::span<const UpgradeStep<Game>>(BATTLE_UPGRADES));
        game.set_caption();
    }
}
