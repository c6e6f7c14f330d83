#include "game_loop.h"

#include "base.h"
#include "game.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "ux/keyboard.h"
#include "ux/screen.h"
#include "ux/ux.h"
#include "ux/window.h"

GameLoop::GameLoop(Game& game, Window& window, Keyboard& keyboard)
    : game_(game), window_(window), keyboard_(keyboard), frame_clock_(game.services.clock, FPS) {}

void GameLoop::run() {
    begin();
    while (game_.running) frame();
}

void GameLoop::begin() {
    game_.scene->spawn_drones();
    frame_clock_.start();
}

void GameLoop::frame() {
    Scene& scene = *game_.scene;
    game_.loop += 1;
    if (window_.poll_quit()) game_.running = false;
    game_.screen_object->start_new_render();
    scene.actualize_visible_objects();
    game_.draw();
    window_.present();
    game_.ux_object->test_key(keyboard_);
    handle_mouse_waypoints();
    double dt = frame_clock_.tick() / 1000.0;
    scene.update_drones(dt);
    game_.graph.add_value(dt);
    if (game_.loop % 10 == 0) {
        double seconds = game_.game_duration().value_or(0);
        if (seconds > 0) game_.fps = game_.loop / seconds;
    }
    update_periodic_actions();
}

void GameLoop::update_periodic_actions() {
    Scene& scene = *game_.scene;
    game_.do_();
    if (game_.loop % 5 == 0)
        for (auto& base : scene.enemy_bases) base->do_();
    if (game_.loop % 40 == 0) game_.score += static_cast<long long>(scene.enemy_bases.size());
    if (scene.is_gameover()) {
        game_.exit_message = "Mission failed.";
        game_.running = false;
    }
    if (scene.get_victory()) {
        game_.exit_message = "Mission successful.";
        game_.running = false;
    }
}

void GameLoop::handle_mouse_waypoints() {
    if (!game_.path_definition_mode || !window_.mouse().left_down()) return;
    Vec2 offset = game_.screen_object->translate_screen_position_to_real(window_.mouse().position());
    game_.scene->waypoint_collection.add_waypoint(offset);
    game_.services.clock.sleep(0.1);
}
