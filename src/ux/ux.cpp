/*
 * Routes drawing and keys for the whole interface: the map and status bar are drawn first, then
 * either the open submenu or the main menu. game.active_submenu alone decides which, for keys as
 * for drawing, and is read anew in each call.
 */
#include "ux/ux.h"

#include <cmath>
#include <numbers>

#include "game.h"
#include "settings.h"
#include "ux/groups.h"
#include "ux/keyboard.h"
#include "ux/map_display.h"
#include "ux/menu.h"
#include "ux/screen.h"

UX::UX(Game& game, Screen& screen, const KeyNames& key_names)
    : game(game),
      screen(screen),
      key_names(key_names),
      status_bar_position{0, double(screen.display_surface.size().h - 28)},
      map_display(std::make_unique<MapDisplay>(*this)),
      menus(std::make_unique<Menus>(game, *this)) {
    // Comes last because the main menu is handed `*menus`, which must exist by then.
    static_objects = entire_menu(game, *this, *menus);
}

// Defined here, where MapDisplay and Menus are complete types, as unique_ptr needs for deleting
// them.
UX::~UX() = default;

Canvas& UX::canvas() { return screen.display_surface; }

void UX::draw_text(std::string_view text, Vec2 position, Color color, std::optional<Color> background, int fontindex) {
    canvas().text(text, position, color, background, fontindex);
}

Size UX::text_size(std::string_view text, int fontindex) { return canvas().text_size(text, fontindex); }

// Without the leading `::` the method's own name would hide the free function.
std::string UX::keyname(Key key) const { return ::keyname(key, key_names); }

void UX::draw_angled_line(Vec2 position, double length, double angle, Color color) {
    double a = angle * std::numbers::pi / 180;
    // Screen y grows downwards, so the sine is subtracted: length 10 at 90 degrees ends 10 pixels
    // higher.
    canvas().line(color, position, {position.x + length * std::cos(a), position.y - length * std::sin(a)});
}

void UX::test_key(Keyboard& keyboard) {
    // An open submenu alone gets the keys; it closes itself through its own items.
    if (game.active_submenu) {
        game.active_submenu->test_key(keyboard);
        return;
    }
    // Every main-menu object is asked, whatever the earlier ones answered; the shared lockout lets
    // only the first accepted key through.
    for (auto& object : static_objects) object->test_key(keyboard);
}

void UX::draw() {
    map_display->draw();
    game.status_bar.draw(*this, status_bar_position);
    if (game.active_submenu) {
        game.active_submenu->draw(*this);
        return;
    }
    for (auto& object : static_objects) object->draw(*this);
}

void UX::draw_map_banner(std::string_view text, double top, Color color) {
    constexpr double padding_x = 14, padding_y = 6;
    Size size = text_size(text, 0);
    // The centre lies at two thirds of the display width: on 1200 pixels that is 800, so a text
    // 200 wide starts at 700 and its box at 686.
    double left = canvas().size().w * 2.0 / 3 - size.w / 2.0;
    RectF box{left - padding_x, top, size.w + 2 * padding_x, size.h + 2 * padding_y};
    canvas().rect(settings::FRAME_COLOR, box);
    canvas().rect(color, box, 2);
    draw_text(text, {left, top + padding_y}, color, std::nullopt, 0);
}

void UX::serialize() { map_display->serialize(); }
