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
    : game_(game),
      window_(window),
      live_input_(std::make_unique<LiveInput>(window, game.services.clock, FPS)),
      input_(*live_input_),
      keyboard_(keyboard) {
    game_.keyboard = &keyboard_;
}

GameLoop::GameLoop(Game& game, Window& window, BattleInput& input, double keyboard_last_event)
    : game_(game),
      window_(window),
      input_(input),
      own_keyboard_(std::make_unique<Keyboard>(frame_wall_clock_, input.keys())),
      keyboard_(*own_keyboard_) {
    keyboard_.last_event = keyboard_last_event;
    game_.keyboard = &keyboard_;
}

GameLoop::~GameLoop() {
    if (game_.keyboard == &keyboard_) game_.keyboard = nullptr;
}

void GameLoop::run() {
    begin();
    while (game_.running) frame();
}

void GameLoop::begin() { begin(game_.services.clock.now()); }

void GameLoop::begin(double wall_time) {
    game_.scene->spawn_drones();
    frame_wall_clock_.set(wall_time);
    // The frame cap measures the first frame from the end of the set-up, however long it took; the
    // battle's clock runs from the start, so its time includes the set-up.
    input_.start(game_.services.clock.now());
}

void GameLoop::resume() {
    frame_wall_clock_.set(game_.game_clock.last_wall());
    // As for a new battle, the frame cap measures the first frame from the end of the set-up (the
    // replay's header and file), however long it took.
    input_.start(game_.services.clock.now());
}

void GameLoop::frame(bool show) {
    Scene& scene = *game_.scene;
    // The frame counter grows first, so that the frame drawn is numbered as the frame it is (the
    // first one 1). The pause as the keys leave it governs the whole frame, and it is the pause
    // recorded for it: in a paused frame neither the frame counter nor the battle's clock moves and no
    // rule runs. So a pause key taken in this frame takes back the count, and a key that ends the
    // pause counts the frame after all. The frame counter is the battle's, so the cadences of the
    // periodic actions go on where they stopped.
    const bool paused_before_keys = game_.paused;
    if (!paused_before_keys) game_.loop += 1;
    if (input_.poll_quit()) game_.running = false;
    scene.actualize_visible_objects();
    if (show) draw_and_present();
    test_keys();
    handle_mouse_waypoints();
    const bool paused = game_.paused;
    if (paused != paused_before_keys) game_.loop += paused ? -1 : 1;
    FrameTime time = input_.tick();
    frame_wall_clock_.set(time.wall_time);
    game_.game_clock.set_frame(time.wall_time, paused);
    if (!paused) {
        double dt = time.dt_ms / 1000.0;
        scene.update_drones(dt);
        game_.graph.add_value(dt);
        if (game_.loop % 10 == 0) {
            double seconds = game_.game_duration().value_or(0);
            if (seconds > 0) game_.fps = game_.loop / seconds;
        }
        update_periodic_actions();
    }
    input_.end_frame(game_);
}

double GameLoop::keyboard_last_event() const { return keyboard_.last_event; }

void GameLoop::redraw() { draw_and_present(); }

void GameLoop::draw_and_present() {
    game_.screen_object->start_new_render();
    game_.draw();
    if (overlay) overlay();
    window_.present();
}

void GameLoop::test_keys() {
    // The pause keys work from the main menu and from every submenu, before anything else (a drone
    // class may have one as its spawn key, which then never launches); a pause key taken starts the
    // lockout like any other key.
    if (keyboard_.pressed(keys::Pause) || keyboard_.pressed(keys::PauseAlt))
        game_.toggle_pause();
    else
        game_.ux_object->test_key(keyboard_);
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
    // A battle that ended is over, even when it was being suspended in the same frame.
    if (game_.exit_message) game_.suspending = false;
}

void GameLoop::handle_mouse_waypoints() {
    const Mouse& mouse = input_.mouse();
    if (!game_.path_definition_mode || !mouse.left_down()) return;
    Vec2 offset = game_.screen_object->translate_screen_position_to_real(mouse.position());
    game_.scene->waypoint_collection.add_waypoint(offset);
    input_.sleep(0.1);
}
