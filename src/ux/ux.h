#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/vec2.h"
#include "ux/canvas.h"
#include "ux/input.h"

class Game;
class Screen;
class Keyboard;
class MapDisplay;
class Menus;
class ObjectAtPosition;

// The user-interface root: all text goes through it, it owns the map display and the main menu,
// and each frame it draws and asks for keys either the open submenu or the main menu.
class UX {
public:
    // Builds the map display (which reads map.json) and the main menu with its submenus.
    UX(Game& game, Screen& screen, const KeyNames& key_names);
    ~UX();
    UX(const UX&) = delete;
    UX& operator=(const UX&) = delete;

    Game& game;
    Screen& screen;
    const KeyNames& key_names;
    std::vector<std::unique_ptr<ObjectAtPosition>> static_objects;
    Vec2 status_bar_position;
    std::unique_ptr<MapDisplay> map_display;
    // The submenus that live for the whole run; the main menu's triggers open them.
    std::unique_ptr<Menus> menus;

    Canvas& canvas();
    void draw_text(std::string_view text, Vec2 position, Color color, std::optional<Color> background = std::nullopt,
                   int fontindex = 0);
    Size text_size(std::string_view text, int fontindex);
    // The label of a key cap for the key.
    std::string keyname(Key key) const;
    // A line from `position`, `length` long, at a screen angle (0 right, 90 up, counter-clockwise).
    void draw_angled_line(Vec2 position, double length, double angle, Color color);

    // Asks the open submenu, or else every main-menu object in order.
    void test_key(Keyboard& keyboard);
    // The map, the status bar, then the open submenu or else the main menu.
    void draw();
    // One line in a framed box across the map, centred under the view centre, its box's top `top`
    // pixels from the top of the display: the pause banner and the replay's line.
    void draw_map_banner(std::string_view text, double top, Color color);
    // Saves the map layer switches.
    void serialize();
};
