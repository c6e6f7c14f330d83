// The game's picture, pixel for pixel: seeded battle scenes drawn through the real SDL canvas with
// the shipped font and compared with reference pictures kept beside this file in reference/.
//
// To remake the references (after a change that is meant to alter the picture), run
//   VELMORA_REMAKE_REFERENCES=1 ./test_platform --gtest_filter='ReferenceImage*'
// from the build directory and look at the new PNG files before committing them. On a mismatch the
// picture drawn is written to reference_actual/ in the working directory, beside a mask of the
// pixels that differ (white).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "game_loop.h"
#include "platform/offscreen_window.h"
#include "platform/png_file.h"
#include "platform/sdl_fixture.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/crowded_battle.h"
#include "ux/keyboard.h"
#include "ux/map_display.h"
#include "ux/screen.h"
#include "ux/ux.h"

namespace {

namespace fs = std::filesystem;

// Where two pictures differ: how many pixels, their bounding box and the first few of them.
struct PictureDifference {
    long count = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
    std::string first;  // "(x,y) expected r,g,b got r,g,b; ..."
    RgbImage mask;      // white where the pictures differ
};

PictureDifference compare(const RgbImage& expected, const RgbImage& actual) {
    PictureDifference d;
    d.mask = {actual.w, actual.h, std::vector<std::uint8_t>(actual.rgb.size(), 0)};
    d.left = actual.w;
    d.top = actual.h;
    std::ostringstream first;
    for (int y = 0; y < actual.h; ++y)
        for (int x = 0; x < actual.w; ++x) {
            std::size_t i = (std::size_t(y) * std::size_t(actual.w) + std::size_t(x)) * 3;
            if (std::equal(&actual.rgb[i], &actual.rgb[i] + 3, &expected.rgb[i])) continue;
            if (d.count < 5)
                first << "(" << x << "," << y << ") expected " << int(expected.rgb[i]) << ","
                      << int(expected.rgb[i + 1]) << "," << int(expected.rgb[i + 2]) << " got " << int(actual.rgb[i])
                      << "," << int(actual.rgb[i + 1]) << "," << int(actual.rgb[i + 2]) << "; ";
            ++d.count;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x);
            d.bottom = std::max(d.bottom, y);
            std::fill(&d.mask.rgb[i], &d.mask.rgb[i] + 3, 255);
        }
    d.first = first.str();
    return d;
}

// A battle of 1,000 drones (200 of them alive) on the 1920x1080 window, run by the game's own loop
// on the fake clock; keys are held for one frame each.
class ReferenceImage : public SdlTest {
protected:
    static constexpr int W = 1920, H = 1080;

    RecordingLogger log;
    CrowdedBattle battle{1000, 200};
    OffscreenWindow window{W, H, FontSet::open_first({fallback_font()}, log), log};
    Game& game = battle.world.game;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<GameLoop> loop;

    void SetUp() override {
        ASSERT_FALSE(window.canvas_.read_rgb().empty());
        game.init_screen(window);
        keyboard = std::make_unique<Keyboard>(battle.world.clock, window.keys_);
        loop = std::make_unique<GameLoop>(game, window, *keyboard);
        loop->begin();
        for (int i = 0; i < 3; ++i) loop->frame();
    }

    // One frame with the key held down, after the shared lockout has run out.
    void press(Key key) {
        battle.world.clock.advance(Keyboard::delay);
        window.keys_.press(key);
        loop->frame();
        window.keys_.release_all();
    }

    void show_layer(std::string_view name, bool shown) {
        game.ux_object->map_display->get_layer(name)->visible = shown;
    }

    // Draws the frame as the loop would next draw it and compares it with the reference `name`.
    // The picture is the same with the drawing's speed tricks in every combination, each of them on
    // or off: all on (the game's) first.
    void expect_picture(const std::string& name) {
        constexpr int tricks = 3;
        for (int off = 0; off < 1 << tricks; ++off) {
            CanvasTricks canvas_tricks;
            canvas_tricks.avx2 = !(off & 1);
            canvas_tricks.prefetch_texts = !(off & 2);
            window.canvas_.set_tricks(canvas_tricks);
            game.ux_object->map_display->prefetch = !(off & 4);
            std::ostringstream config;
            config << "avx2 " << canvas_tricks.avx2 << ", prefetch_texts " << canvas_tricks.prefetch_texts
                   << ", prefetch_map " << game.ux_object->map_display->prefetch;
            SCOPED_TRACE(config.str());
            expect_picture_drawn(name);
            if (HasFailure() || IsSkipped()) return;
        }
    }

    void expect_picture_drawn(const std::string& name) {
        game.screen_object->start_new_render();
        game.scene->actualize_visible_objects();
        game.draw();
        RgbImage actual{W, H, window.canvas_.read_rgb()};
        ASSERT_EQ(actual.rgb.size(), std::size_t(W) * H * 3);

        const fs::path reference = fs::path(VELMORA_REFERENCE_IMAGES) / (name + ".png");
        const char* remake = std::getenv("VELMORA_REMAKE_REFERENCES");
        if (remake && *remake && std::string(remake) != "0") {
            ASSERT_TRUE(png_file::write(reference, actual)) << reference;
            GTEST_SKIP() << "wrote " << reference;
        }
        auto expected = png_file::read(reference);
        ASSERT_TRUE(expected) << "cannot read the reference " << reference;
        ASSERT_EQ(expected->w, W);
        ASSERT_EQ(expected->h, H);
        PictureDifference d = compare(*expected, actual);
        if (d.count == 0) return;
        fs::path out_dir = fs::current_path() / "reference_actual";
        fs::create_directories(out_dir);
        png_file::write(out_dir / (name + ".png"), actual);
        png_file::write(out_dir / (name + "-diff.png"), d.mask);
        ADD_FAILURE() << name << ": " << d.count << " pixels differ from " << reference << " within x " << d.left
                      << ".." << d.right << ", y " << d.top << ".." << d.bottom << "; first: " << d.first
                      << "\nthe picture drawn and a mask of the differences are in " << out_dir;
    }
};

TEST_F(ReferenceImage, CrowdedMapAtTheDefaultZoom) { expect_picture("crowded_zoom5"); }

TEST_F(ReferenceImage, WholeBattlefieldWithTheGridAndMessages) {
    game.screen_object->set_pixels_per_meter(0.44);
    press(keys::letter('R'));  // the grid
    game.status_bar.warning("Budget too small for a swarm");
    game.status_bar.error("No home base selected");
    expect_picture("whole_battlefield_grid");
}

TEST_F(ReferenceImage, CloseUpWithTheSpawnSubmenu) {
    game.screen_object->set_pixels_per_meter(20);
    press(keys::letter('P'));
    ASSERT_NE(game.active_submenu, nullptr);
    expect_picture("zoom20_spawn_submenu");
}

TEST_F(ReferenceImage, DroneUnderDirectControlWithTrailsAndTheStrategySubmenu) {
    show_layer("history", true);
    press(keys::F(3));  // the map follows the drone now under direct control
    ASSERT_NE(game.rover, nullptr);
    for (int i = 0; i < 6; ++i) press(keys::Left);
    game.screen_object->set_pixels_per_meter(8);
    press(keys::Return);
    ASSERT_NE(game.active_submenu, nullptr);
    expect_picture("direct_control_strategy_submenu");
}

TEST_F(ReferenceImage, DrawnPathWithoutDataAndTheMapLayersSubmenu) {
    game.screen_object->set_pixels_per_meter(2);
    for (int i = 0; i < 12; ++i) game.scene->waypoint_collection.add_waypoint({-300.0 + 45 * i, 120.0 * ((i % 3) - 1)});
    show_layer("entity_data", false);
    press(keys::letter('M'));
    ASSERT_NE(game.active_submenu, nullptr);
    expect_picture("path_map_layers_submenu");
}

TEST_F(ReferenceImage, GalleryOverAZoomedOutMap) {
    game.screen_object->set_pixels_per_meter(1.2);
    press(keys::letter('G'));
    ASSERT_NE(game.active_submenu, nullptr);
    expect_picture("gallery_zoom1_2");
}

// The comparison itself: one changed pixel is found, counted and placed.
TEST(PictureComparison, FindsAndPlacesEveryChangedPixel) {
    RgbImage a{4, 3, std::vector<std::uint8_t>(4 * 3 * 3, 10)};
    RgbImage b = a;
    EXPECT_EQ(compare(a, b).count, 0);
    b.rgb[(1 * 4 + 2) * 3 + 1] = 11;  // (2,1) green
    b.rgb[(2 * 4 + 3) * 3 + 2] = 0;   // (3,2) blue
    PictureDifference d = compare(a, b);
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(d.left, 2);
    EXPECT_EQ(d.top, 1);
    EXPECT_EQ(d.right, 3);
    EXPECT_EQ(d.bottom, 2);
    EXPECT_NE(d.first.find("(2,1) expected 10,10,10 got 10,11,10"), std::string::npos) << d.first;
    EXPECT_EQ(d.mask.rgb[(1 * 4 + 2) * 3], 255);
    EXPECT_EQ(d.mask.rgb[0], 0);
}

// A picture survives the trip through a PNG file unchanged, and a damaged file is refused.
TEST(PictureFile, RoundTripsAndRefusesDamage) {
    RgbImage picture{37, 5, {}};
    for (int i = 0; i < 37 * 5 * 3; ++i) picture.rgb.push_back(std::uint8_t(i * 7 + i / 11));
    TempDir dir;
    fs::path file = dir.path() / "p.png";
    ASSERT_TRUE(png_file::write(file, picture));
    auto back = png_file::read(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 37);
    EXPECT_EQ(back->h, 5);
    EXPECT_EQ(back->rgb, picture.rgb);
    fs::resize_file(file, fs::file_size(file) - 20);
    EXPECT_FALSE(png_file::read(file));
    EXPECT_FALSE(png_file::read(dir.path() / "missing.png"));
}

}  // namespace
