#pragma once

#include <functional>
#include <memory>

#include "battle_input.h"

class Game;
class Window;
class Keyboard;

// The battle, one frame at a time, at no more than 25 frames per second: events, visibility,
// drawing, keys, mouse path points, the frame cap, drone updates, the graph, the average frame
// rate and the periodic actions, until the game stops running. While the game is paused a frame
// still draws and takes keys, and the battle stands still.
class GameLoop {
public:
    static constexpr int FPS = 25;

    // Reads the window and the clock as they are; the keys through `keyboard`.
    GameLoop(Game& game, Window& window, Keyboard& keyboard);
    // Reads everything from outside through `input` (live and recorded, or a replay). The keys go
    // through a keyboard of the loop's own that reads the time once a frame; its lockout runs on
    // from the last key taken before the battle, at `keyboard_last_event`.
    GameLoop(Game& game, Window& window, BattleInput& input, double keyboard_last_event);
    ~GameLoop();

    // The first spawns, then frames until `running` is false at the top of a frame.
    void run();
    // The first spawns, then the start of the frame cap. The battle started now or at the given wall
    // time (the keyboard's lockout reads it in the first frame); the set-up since then is left out of
    // the first frame's step, and counts in the battle's time.
    void begin();
    void begin(double wall_time);
    // Goes on with a battle restored from a snapshot instead of beginning one: no first spawns, and the
    // frame cap measures from the last frame's wall time.
    void resume();
    // One whole frame. Without `show` nothing is drawn or presented (a replay running fast).
    void frame(bool show = true);
    // Draws the battle as it stands and presents it, with no step of the battle.
    void redraw();
    // The per-frame game step after the drones have moved.
    void update_periodic_actions();
    // In path-definition mode a held left button adds the point under the pointer, then pauses.
    void handle_mouse_waypoints();

    // When the battle's keyboard last took a key.
    double keyboard_last_event() const;

    // Drawn over the battle just before each frame is presented, when set.
    std::function<void()> overlay;

private:
    void draw_and_present();
    void test_keys();

    Game& game_;
    Window& window_;
    std::unique_ptr<LiveInput> live_input_;
    BattleInput& input_;
    FrameWallClock frame_wall_clock_;
    std::unique_ptr<Keyboard> own_keyboard_;
    Keyboard& keyboard_;
};
