#include "app.h"

#include <system_error>

#include "drone_set.h"
#include "game.h"
#include "game_loop.h"
#include "scene/scene.h"
#include "screens.h"
#include "update.h"
#include "ux/keyboard.h"
#include "ux/window.h"

namespace {

// Saves everything a normal run keeps: scene.json, map.json, game.json and the player's classes.
void cleanup_everything(Game& game) {
    game.serialize();
    game.own_drone_set.serialize();
}

}  // namespace

int run_program(Platform& p) {
    std::error_code ec;
    std::filesystem::create_directories(p.data_dir, ec);

    // The game first, then its battlefield (which reads scene.json), then the window's interface.
    Game game(GameServices{p.clock, p.random, p.sound, p.game_log, p.scene_log, p.out, p.data_dir});
    BattlefieldScene scene(game);
    game.set_scene(&scene);
    game.init_screen(p.window);
    game.deserialize();
    game.own_drone_set.deserialize();
    Keyboard keyboard(p.clock, p.window.keys());

    if (p.configure_logging) p.configure_logging();

    std::optional<std::string> update_url = check_for_update(p.on_steam, p.http, p.data_dir, p.random, p.out);

    ScreenIO io{p.window, keyboard, p.clock};
    if (intro_screen(io, game, p.browser, update_url, p.on_steam) == ScreenResult::left) {
        cleanup_everything(game);
        return 0;
    }
    loading_screen(io);
    if (loaded_screen(io, scene) == ScreenResult::stopped) {
        cleanup_everything(game);
        return 0;
    }

    game.start();
    GameLoop(game, p.window, keyboard).run();

    // The personal record: the longest time on the battlefield in any Ultra game, won or not.
    if (game.is_ultra()) {
        double duration = game.game_duration().value_or(0);
        if (!game.highest_score || duration > *game.highest_score) game.highest_score = duration;
    }

    game_over_screen(io, game, p.on_steam);
    cleanup_everything(game);
    return 0;
}
