/*
 * Builds the main menu from groups whose rows hold callbacks into the game, so titles, values and
 * key actions follow the state at the time they run, not at build time. Menus makes the long-lived
 * submenus first, because the triggers in the groups take raw pointers to them. One function
 * builds each group; entire_menu then places the groups in two columns and adds the graph and the
 * title at fixed positions. The callbacks capture the game and the screen by reference, so these,
 * like Menus, must outlive the menu.
 */
#include "ux/menu.h"

#include <cmath>

#include "base.h"
#include "game.h"
#include "io/json_file.h"
#include "modes/mode.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "unit.h"
#include "ux/cycler.h"
#include "ux/dialogs/waypoints_dialog.h"
#include "ux/screen.h"
#include "ux/submenus/gallery_submenu.h"
#include "ux/submenus/help_submenu.h"
#include "ux/submenus/map_submenu.h"
#include "ux/submenus/quit_submenu.h"
#include "ux/submenus/spawn_submenu.h"
#include "ux/submenus/strategy_submenu.h"
#include "ux/switches.h"
#include "ux/texts.h"
#include "ux/triggers/submenu_trigger.h"
#include "ux/ux.h"

// Members are initialised in their declaration order, so the dialog has to stay declared before
// the strategy submenu, which receives a reference to it. Destruction runs in reverse, so the
// submenu goes before the dialog it refers to.
Menus::Menus(Game& game, UX& ux)
    : waypoints_dialog(std::make_unique<WaypointsDialog>(game)),
      submenu_driver(std::make_unique<StrategySubmenu>(game, *waypoints_dialog)),
      submenu_map(std::make_unique<MapSubmenu>(game, ux)),
      submenu_help(make_help_submenu(game)),
      submenu_quit(make_quit_submenu(game)),
      submenu_gallery(std::make_unique<GallerySubmenu>(game)) {}

// Defaulted here and not in the header, because unique_ptr needs the complete submenu types to
// delete them and the header only declares them.
Menus::~Menus() = default;

void build_menu_column(PlacedObjects& out, MenuItems groups, double x, double y) {
    for (auto& group : groups) {
        // Read before the move in the next step, which leaves group null.
        int height = group->height();
        out.push_back(std::make_unique<ObjectAtPosition>(std::move(group), Vec2{x, y}));
        // From y = 10, groups of height 30, 0 and 20 land at 10, 42 and 42: the first adds 30 + 2,
        // the second adds nothing.
        if (height > 0) y += height + 2;
    }
}

namespace {

// The frame-time graph as a placed menu object.
class GraphItem : public MenuItem {
public:
    // Holds the graph by reference, so the game keeps ownership and the item draws its current
    // state.
    explicit GraphItem(Graph& graph) : graph(graph) {}
    Graph& graph;
    void draw(UX& ux, Vec2 position) override { graph.draw(ux, position); }
    int height() const override { return Graph::height; }
    int width() const override { return Graph::width; }
};

// The triggers get non-owning pointers; the submenus stay the property of menus.
std::unique_ptr<MenuItem> program_group(Game& game, Menus& menus) {
    return std::make_unique<ControlGroup>(
        "Program", items_of(std::make_unique<SubmenuTrigger>("Help", keys::letter('H'), game, menus.submenu_help.get()),
                            std::make_unique<SubmenuTrigger>("Quit", keys::letter('Q'), game, menus.submenu_quit.get()),
                            std::make_unique<SubmenuTrigger>("Drone gallery", keys::letter('G'), game,
                                                             menus.submenu_gallery.get())));
}

// The drone under direct control: the selected single drone while no swarm is selected.
Rover* direct_drone(Game& game) {
    Rover* rover = game.rover;
    // The comparison gives null when the selected unit is something other than this drone, so
    // callers need only one null test for both cases.
    return rover && game.selected_unit() == rover ? rover : nullptr;
}

std::unique_ptr<MenuItem> unit_group(Game& game, Menus& menus) {
    // Passed to the group as a function, so the title can change with the selection without
    // rebuilding the menu.
    auto title = [&game] {
        Unit* unit = game.selected_unit();
        return unit ? "Unit: " + unit->text() : std::string("Combat unit");
    };
    auto strategy = [&game] {
        Unit* unit = game.selected_unit();
        if (!unit) return std::string("Nothing selected");
        // A unit may have no mode; the row then reads "Strategy " with nothing after it.
        Mode* mode = unit->mode();
        return "Strategy " + (mode ? mode->text() : std::string());
    };
    // Only a drone under direct control shows a sub-strategy. For a swarm, or with nothing
    // selected, the row stays in the group with an empty text.
    auto sub_strategy = [&game] {
        Rover* rover = direct_drone(game);
        if (!rover) return std::string();
        const Mode& mode = rover->driver.mode();
        return mode.sub_mode ? " > " + mode.sub_mode->text() : std::string();
    };
    // Makes an unseen key binding for one chassis operation. The drone is looked up at each key
    // press, so the arrows follow a switch of drone and do nothing while none is under direct
    // control.
    auto steer = [&game](Key key, void (SimpleChassis::*operation)()) {
        return std::make_unique<InvisibleTrigger>(key, [&game, operation] {
            if (Rover* rover = direct_drone(game)) (rover->chassis.*operation)();
        });
    };
    return std::make_unique<ControlGroup>(
        title,
        items_of(std::make_unique<Text>(strategy), std::make_unique<Text>(sub_strategy),
                 steer(keys::Left, &SimpleChassis::at_arrow_left), steer(keys::Right, &SimpleChassis::at_arrow_right),
                 steer(keys::Up, &SimpleChassis::at_arrow_up), steer(keys::Down, &SimpleChassis::at_arrow_down),
                 std::make_unique<InvisibleTrigger>(keys::Space, [&game] { game.stop_all(); }),
                 std::make_unique<SubmenuTrigger>("Select strategy", keys::Return, game, menus.submenu_driver.get()),
                 std::make_unique<Trigger>("DETONATE", keys::letter('U'),
                                           [&game] {
                                               Unit* unit = game.selected_unit();
                                               // The order matters: with no unit selected the key
                                               // does nothing at all, and the pause check is only
                                               // asked when there is something to detonate.
                                               if (unit && !game.refuse_while_paused()) unit->detonate();
                                           }),
                 std::make_unique<Trigger>("Switch homebase", keys::F(1), [&game] { game.scene->cycle_home_bases(); }),
                 std::make_unique<Trigger>("Switch swarm", keys::F(2), [&game] { game.cycle_swarms(); }),
                 std::make_unique<Trigger>("Switch drone", keys::F(3), [&game] { game.cycle_rovers(); }),
                 std::make_unique<TargetCycler>("Switch target", keys::F(4), game)));
}

std::unique_ptr<MenuItem> battlefield_group(Game& game, UX& ux, Menus& menus) {
    Screen& screen = ux.screen;
    // Reading and writing both go through the screen, whose setter returns false for a zoom of 0.2
    // or less and keeps the old one.
    NumberSetting zoom{[&screen] { return std::optional<double>(screen.pixels_per_meter()); },
                       [&screen](double value) { return screen.set_pixels_per_meter(value); }};
    // Like steer above, but for the scene: game.scene is read at each key press, so the call goes
    // to the scene in use at that moment.
    auto move = [&game](Key key, void (Scene::*operation)()) {
        return std::make_unique<InvisibleTrigger>(key, [&game, operation] { (game.scene->*operation)(); });
    };
    return std::make_unique<ControlGroup>(
        "Battlefield",
        items_of(std::make_unique<KbSwitch>("Grid 10x10", keys::letter('R'), BoolSetting::of(game.grid.visible)),
                 std::make_unique<Indicator>(std::pair{keys::letter('O'), keys::letter('L')}, "Zoom map",
                                             std::move(zoom), std::nullopt, 1.5, false),
                 std::make_unique<SubmenuTrigger>("Map layers", keys::letter('M'), game, menus.submenu_map.get()),
                 std::make_unique<SubmenuClassTrigger>("Spawn drone swarm", keys::letter('P'), game,
                                                       [&game] { return std::make_unique<SpawnSubmenu>(game); }),
                 move(keys::letter('W'), &Scene::map_position_up), move(keys::letter('S'), &Scene::map_position_down),
                 move(keys::letter('A'), &Scene::map_position_left),
                 move(keys::letter('D'), &Scene::map_position_right)));
}

std::unique_ptr<MenuItem> paths_group(Game& game) {
    // Deleting clears the waypoint collection of the scene current at the key press, while the
    // switch is bound to the flag in the game itself.
    return std::make_unique<ControlGroup>(
        "Paths",
        items_of(std::make_unique<Trigger>("Delete paths", keys::Delete,
                                           [&game] { game.scene->waypoint_collection.clear(); }),
                 std::make_unique<KbSwitch>("Path def", keys::F(10), BoolSetting::of(game.path_definition_mode))));
}

std::unique_ptr<MenuItem> stats_group(Game& game) {
    auto value = [](const char* name, std::function<std::string()> fn) {
        return std::make_unique<ValueDisplay>(name, std::move(fn));
    };
    // Generic, so that container sizes and other counts can share it whatever their integer type.
    auto count = [](auto n) { return std::to_string(n); };
    return std::make_unique<NarrowControlGroup>(
        "Stats",
        items_of(value("LOP", [&game] { return std::to_string(game.loop); }),
                 value("TOB",
                       [&game] {
                           auto duration = game.game_duration();
                           // Without a duration there is no number to round, so the row shows a
                           // dash.
                           if (!duration) return std::string("-");
                           // In the default rounding mode nearbyint takes halves to the even
                           // number: 2.5 gives "2 s" and 3.5 gives "4 s".
                           return std::to_string(static_cast<long long>(std::nearbyint(*duration))) + " s";
                       }),
                 value("FPS",
                       [&game] {
                           // 0 until the main loop first works the average out.
                           if (game.fps == 0) return std::string("0");
                           // Rounds to one decimal: 59.94 becomes 599.4, then 599, then 59.9.
                           return format_double(std::round(game.fps * 10) / 10);
                       }),
                 value("BGT", [&game] { return std::to_string(game.score); }), std::make_unique<Text>("-- Own --"),
                 value("ODR", [&game, count] { return count(game.scene->own_alive_rovers().size()); }),
                 value("OBS", [&game, count] { return count(game.scene->get_home_bases_alive_count()); }),
                 std::make_unique<Text>("-- Enm --"),
                 value("EDR", [&game, count] { return count(game.scene->enemy_rovers().size()); }),
                 value("EBS", [&game, count] { return count(game.scene->get_enemy_bases_alive_count()); })));
}

}  // namespace

PlacedObjects entire_menu(Game& game, UX& ux, Menus& menus) {
    PlacedObjects menu;
    auto program = program_group(game, menus);
    // The width has to be read before program is moved into the first column. It sets where the
    // second column begins, 5 pixels to the right of the Program group.
    const double second_column_x = program->width() + 5;
    build_menu_column(
        menu,
        items_of(std::move(program), unit_group(game, menus), battlefield_group(game, ux, menus), paths_group(game)), 0,
        Graph::height + 24);
    build_menu_column(menu, items_of(stats_group(game)), second_column_x, 0);
    // The graph starts at y = 20 and takes Graph::height pixels, which leaves 4 pixels before the
    // first column at Graph::height + 24.
    menu.push_back(std::make_unique<ObjectAtPosition>(std::make_unique<GraphItem>(game.graph), Vec2{0, 20}));
    menu.push_back(std::make_unique<ObjectAtPosition>(std::make_unique<TitleText>(std::string(settings::PROGRAM_NAME)),
                                                      Vec2{0, 0}));
    return menu;
}
