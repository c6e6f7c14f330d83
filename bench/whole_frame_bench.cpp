// The cost of a whole frame as the game loop runs it, drawing included: clearing the display, the fog
// of war, `Game::draw` through the real SDL canvas on an off-screen 1920x1080 surface with the font
// shipped with the game, the key test, the drones' moves and the housekeeping. The battlefields are
// those of the frame benchmark (a long Ultra game, 300 drones alive) with 300, 8,000 and 32,000
// drones, seen at the default zoom 5 and at the zoom that shows the whole battlefield.
//
// Presenting is left out: under Xvfb it adds about 5 ms whatever the picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_clock.h"
#include "game.h"
#include "game_loop.h"
#include "platform/offscreen_window.h"
#include "platform/sdl_system.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/crowded_battle.h"
#include "ux/keyboard.h"
#include "ux/screen.h"
#include "ux/ux.h"

namespace {

constexpr double DT = 0.04;
constexpr int W = 1920, H = 1080;
// The whole battlefield (1000 m radius and the border stones) on a 1920x1080 display.
constexpr double WHOLE_BATTLEFIELD_ZOOM = 0.44;

// SDL and its libraries on the dummy drivers, started for one benchmark.
struct SdlStarted {
    SdlStarted() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        system = std::make_unique<SdlSystem>(log);
    }
    RecordingLogger log;
    std::unique_ptr<SdlSystem> system;
};

// The crowded battle in the game window, one frame after another, each phase timed.
struct DrawnBattle : CrowdedBattle {
    DrawnBattle(int drones, int alive, double zoom)
        : CrowdedBattle(drones, alive),
          window(
              W, H,
              FontSet::open_first({std::filesystem::path(VELMORA_SOURCE_DIR) / "data/fonts/DejaVuSansMono.ttf"}, log),
              log),
          keyboard(world.clock, window.keys_) {
        world.game.init_screen(window);
        world.game.screen_object->set_pixels_per_meter(zoom);
        loop = std::make_unique<GameLoop>(world.game, window, keyboard);
    }

    enum Phase { clear, visibility, draw, keys, simulation, housekeeping, phase_count };
    static constexpr const char* phase_names[phase_count] = {"ms_clear", "ms_visibility", "ms_draw",
                                                             "ms_keys",  "ms_simulation", "ms_housekeeping"};

    // The steps of `GameLoop::frame` in its order, without the window events, presenting and the
    // frame cap; answers the frame's wall time.
    double frame() {
        Game& game = world.game;
        Scene& scene = *world.scene;
        double t[phase_count + 1];
        const double cpu0 = process_cpu_ms();
        t[0] = wall_ms();
        game.loop += 1;
        game.screen_object->start_new_render();
        t[1] = wall_ms();
        scene.actualize_visible_objects();
        t[2] = wall_ms();
        game.draw();
        t[3] = wall_ms();
        game.ux_object->test_key(keyboard);
        t[4] = wall_ms();
        world.clock.advance(DT);
        scene.update_drones(DT);
        game.graph.add_value(DT);
        t[5] = wall_ms();
        loop->update_periodic_actions();
        t[6] = wall_ms();
        for (int p = 0; p < phase_count; ++p) phase_ms[p] += t[p + 1] - t[p];
        cpu_ms += process_cpu_ms() - cpu0;
        return t[phase_count] - t[0];
    }

    RecordingLogger log;
    OffscreenWindow window;
    Keyboard keyboard;
    std::unique_ptr<GameLoop> loop;
    double phase_ms[phase_count] = {};
    double cpu_ms = 0;  // processor time of all threads
};

void run_drawn_frames(benchmark::State& state, int drones, double zoom) {
    SdlStarted sdl;
    DrawnBattle battle(drones, 300, zoom);
    // The first frames fill the text cache and let the wrecks drop their strategies.
    for (int i = 0; i < 3; ++i) battle.frame();
    std::fill(std::begin(battle.phase_ms), std::end(battle.phase_ms), 0.0);
    battle.cpu_ms = 0;
    battle.window.canvas_.reset_counts();
    std::vector<double> frames;
    for (auto _ : state) frames.push_back(battle.frame());

    const double n = double(state.iterations());
    std::sort(frames.begin(), frames.end());
    state.counters["ms_frame_median"] = frames[frames.size() / 2];
    for (int p = 0; p < DrawnBattle::phase_count; ++p)
        state.counters[DrawnBattle::phase_names[p]] = battle.phase_ms[p] / n;
    state.counters["ms_cpu"] = battle.cpu_ms / n;
    const DrawCounts& c = battle.window.canvas_.counts();
    state.counters["visible"] = double(battle.world.scene->get_all_visible_objects().size());
    state.counters["texts"] = double(c.texts) / n;
    state.counters["texts_outside"] = double(c.texts_outside) / n;
    state.counters["text_renders"] = double(c.text_renders) / n;
    state.counters["shapes"] = double(c.shapes) / n;
    state.counters["shapes_outside"] = double(c.shapes_outside) / n;
    state.counters["images"] = double(c.images) / n;
    state.counters["cached_texts"] = double(battle.window.canvas_.cached_texts());
    state.counters["cached_mb"] = double(battle.window.canvas_.cached_text_bytes()) / (1 << 20);
    state.counters["alive_end"] = double(battle.world.scene->alive_rovers().size());
}

// Arguments: drones, and 0 for zoom 5 or 1 for the whole battlefield.
void BM_WholeFrame(benchmark::State& state) {
    run_drawn_frames(state, int(state.range(0)), state.range(1) == 0 ? 5.0 : WHOLE_BATTLEFIELD_ZOOM);
}

// 40 frames of each scene, the medians of which the frame-rate goals are about.
BENCHMARK(BM_WholeFrame)
    ->ArgNames({"drones", "whole"})
    ->ArgsProduct({{300, 8000, 32000}, {0, 1}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
