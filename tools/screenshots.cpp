// Makes the pictures of the README: seeded scenes drawn off-screen through the game's own SDL
// canvas (SDL's software renderer on a surface, no display) at 1920x1080 with the font shipped in
// data/fonts, so the pictures are the same on every machine. scripts/make_screenshots.sh runs it
// and optimises the PNG files it writes.
//   velmora_screenshots OUT_DIR
// Writes OUT_DIR/battle.png, gallery.png and start_screen.png; exits 1 when it cannot.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "game.h"
#include "game_loop.h"
#include "platform/offscreen_window.h"
#include "platform/png_file.h"
#include "platform/sdl_system.h"
#include "scene/scene.h"
#include "screens.h"
#include "support/crowded_battle.h"
#include "support/world.h"
#include "ux/keyboard.h"
#include "ux/screen.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 1920, H = 1080;

fs::path shipped_font() { return fs::path(VELMORA_SOURCE_DIR) / "data" / "fonts" / "DejaVuSansMono.ttf"; }

// The off-screen window with the shipped font; none when the font does not open.
std::unique_ptr<OffscreenWindow> make_window(Logger& log) {
    FontSet fonts = FontSet::open_first({shipped_font()}, log);
    if (fonts.empty() || fonts.file() != shipped_font()) return nullptr;
    return std::make_unique<OffscreenWindow>(W, H, std::move(fonts), log);
}

bool write_picture(OffscreenWindow& window, const fs::path& file) {
    RgbImage picture{W, H, window.canvas_.read_rgb()};
    if (picture.rgb.size() != std::size_t(W) * H * 3 || !png_file::write(file, picture)) {
        std::cerr << "velmora_screenshots: cannot write " << file << '\n';
        return false;
    }
    std::cout << file.string() << '\n';
    return true;
}

// A long Ultra game at the default zoom, run for a few seconds by the game's own loop on the
// fake clock. With `gallery` the map is zoomed out and the drone gallery is open over it, showing
// a clone of the first class, whose values the player may change.
bool battle(const fs::path& file, bool gallery, Logger& log) {
    CrowdedBattle battle(1000, 200);
    auto window = make_window(log);
    if (!window) return false;
    Game& game = battle.world.game;
    game.init_screen(*window);
    Keyboard keyboard(battle.world.clock, window->keys_);
    GameLoop loop(game, *window, keyboard);
    loop.begin();
    for (int i = 0; i < 50; ++i) loop.frame();
    auto press = [&](Key key) {
        battle.world.clock.advance(Keyboard::delay);
        window->keys_.press(key);
        loop.frame();
        window->keys_.release_all();
    };
    if (gallery) {
        game.screen_object->set_pixels_per_meter(1.2);
        press(keys::letter('G'));
        press(keys::letter('C'));
        if (!game.active_submenu) {
            std::cerr << "velmora_screenshots: the gallery did not open\n";
            return false;
        }
    }
    // The frame as the loop would draw it next.
    game.screen_object->start_new_render();
    game.scene->actualize_visible_objects();
    game.draw();
    return write_picture(*window, file);
}

// The off-screen window that closes after the screen has drawn once.
class OneFrameWindow : public OffscreenWindow {
public:
    using OffscreenWindow::OffscreenWindow;
    bool poll_quit() override { return polls_++ > 0; }

private:
    int polls_ = 0;
};

// The start screen of a new player, as the game shows it before the first battle.
bool start_screen(const fs::path& file, Logger& log) {
    TestWorld world(1234, false);
    FontSet fonts = FontSet::open_first({shipped_font()}, log);
    if (fonts.empty()) return false;
    OneFrameWindow window(W, H, std::move(fonts), log);
    Keyboard keyboard(world.clock, window.keys_);
    FakeBrowser browser;
    intro_screen(ScreenIO{window, keyboard, world.clock}, world.game, browser, std::nullopt, false);
    return write_picture(window, file);
}

// Shows warnings and errors (a font that does not open) on the console.
class ConsoleLogger : public Logger {
public:
    void log(LogLevel level, const std::string& message) override {
        if (level >= LogLevel::warning) std::cerr << "velmora_screenshots: " << message << '\n';
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velmora_screenshots OUT_DIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ConsoleLogger log;
    try {
        SdlSystem sdl(log);
        bool ok = battle(out / "battle.png", false, log) && battle(out / "gallery.png", true, log) &&
                  start_screen(out / "start_screen.png", log);
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "velmora_screenshots: " << e.what() << '\n';
        return 1;
    }
}
