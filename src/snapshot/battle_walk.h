#pragma once

class Game;
class StateArchive;

// The walk over everything a battle's future depends on, in this order: the random generator's
// state, the game clock, the frame counter, budget, pause and the game's other values, the drone
// classes of the drone set, the battlefield (Scene::walk), the selected drone and swarm, the status
// bar, the frame-time graph, the interface's state (zoom, open submenu, the gallery's class, the
// waypoints dialog's loop switch, the target key's position) and the keyboard's lockout.
// The map layers and the grid switch are the player's settings and come from the player's files.
//
// A reading walk reads the layout its archive names, and brings an older one to the current layout
// by the upgrade steps once the rest is read.
//
// A reading walk needs a game with its battlefield made (and, to restore the interface, its screen
// built and its loop made, which hands it its keyboard) on which no battle has begun.
void walk_battle(StateArchive& archive, Game& game);
