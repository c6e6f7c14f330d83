#pragma once

#include "frame_clock.h"

class Game;
class Window;
class Keyboard;

// The battle, one frame at a time, at no more than 25 frames per second: events, visibility,
// drawing, keys, mouse path points, the frame cap, drone updates, the graph, the average frame
// rate and the periodic actions, until the game stops running.
class GameLoop {
public:
    static constexpr int FPS = 25;

    GameLoop(Game& game, Window& window, Keyboard& keyboard);

    // The first spawns, then frames until `running` is false at the top of a frame.
    void run();
    // The first spawns and the start of the frame clock.
    void begin();
    // One whole frame.
    void frame();
    // The per-frame game step after the drones have moved.
    void update_periodic_actions();
    // In path-definition mode a held left button adds the point under the pointer, then pauses.
    void handle_mouse_waypoints();

private:
    Game& game_;
    Window& window_;
    Keyboard& keyboard_;
    FrameClock frame_clock_;
};
