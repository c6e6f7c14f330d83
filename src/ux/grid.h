#pragma once

class Game;
class UX;

// The 10 m measuring grid over the map panel: follows the zoom, not the scrolling.
class Grid {
public:
    static constexpr int step = 10;

    explicit Grid(Game& game) : game(game) {}

    Game& game;
    bool visible = false;

    // The scene's radius in metres, or 100 without a scene.
    int size() const;
    void draw(UX& ux) const;
};
