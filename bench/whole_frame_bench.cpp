// The cost of a whole frame as the game loop runs it, drawing included: clearing the display, the fog
// of war, `Game::draw` through the real SDL canvas on an off-screen 1920x1080 surface with the font
// shipped with the game, the key test, the drones' moves and the housekeeping. The battlefields are
// those of the frame benchmark (a long Ultra game, 300 drones alive) with 300, 8,000 and 32,000
// drones, seen at the default zoom 5 and at the zoom that shows the whole battlefield.
//
// BM_WholeFrame leaves presenting out. BM_PresentedFrame draws the same frames in a window on the
// display (Xvfb when measured) at the desktop's size, made as the game makes its own, and presents
// each: the frame as the player waits for it. Without a display it reports an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "bench_clock.h"
#include "bench_tricks.h"
#include "game.h"
#include "game_loop.h"
#include "platform/offscreen_window.h"
#include "platform/sdl_handles.h"
#include "platform/sdl_key_names.h"
#include "platform/sdl_system.h"
#include "rovers/rover.h"
#include "scene/scene.h"
#include "support/crowded_battle.h"
#include "ux/keyboard.h"
#include "ux/map_display.h"
#include "ux/screen.h"
#include "ux/ux.h"

namespace {

constexpr double DT = 0.04;
constexpr int W = 1920, H = 1080;
// The whole battlefield (1000 m radius and the border stones) on a 1920x1080 display.
constexpr double WHOLE_BATTLEFIELD_ZOOM = 0.44;

// SDL and its libraries on the dummy drivers (or the display's, for a window that presents), started
// for one benchmark.
struct SdlStarted {
    explicit SdlStarted(bool display) {
        if (!display) setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        system = std::make_unique<SdlSystem>(log);
    }
    RecordingLogger log;
    std::unique_ptr<SdlSystem> system;
};

// The game's window on the off-screen surface, 1920x1080.
struct OffscreenGameWindow : OffscreenWindow {
    OffscreenGameWindow(FontSet fonts, Logger& log) : OffscreenWindow(W, H, std::move(fonts), log) {}
};

// The game's window on the display as the game makes it: full screen at the desktop's size, SDL's
// software renderer, presented through the X11 framebuffer; keys and mouse held by the benchmark.
class PresentingWindow : public Window {
public:
    PresentingWindow(FontSet fonts, Logger& log) {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) throw std::runtime_error(SDL_GetError());
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window_.reset(SDL_CreateWindow("velmora bench", 0, 0, desktop.w, desktop.h,
                                       SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN));
        if (!window_) throw std::runtime_error(SDL_GetError());
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer_) throw std::runtime_error(SDL_GetError());
        canvas_ = std::make_unique<SdlCanvas>(renderer_.get(), std::move(fonts), log);
    }

    SdlCanvas& canvas() override { return *canvas_; }
    const KeyState& keys() const override { return keys_; }
    const Mouse& mouse() const override { return mouse_; }
    const KeyNames& key_names() const override { return key_names_; }
    bool poll_quit() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        return false;
    }
    void present() override {
        canvas_->flush();
        SDL_RenderPresent(renderer_.get());
    }
    void set_caption(const std::string&) override {}

    FakeKeys keys_;

private:
    SdlWindowPtr window_;
    SdlRendererPtr renderer_;
    std::unique_ptr<SdlCanvas> canvas_;
    FakeMouse mouse_;
    SdlKeyNames key_names_;
};

// The crowded battle in the game window, one frame after another, each phase timed.
template <class GameWindow>
struct DrawnBattle : CrowdedBattle {
    DrawnBattle(int drones, int alive, double zoom)
        : CrowdedBattle(drones, alive),
          window(
              FontSet::open_first({std::filesystem::path(VELMORA_SOURCE_DIR) / "data/fonts/DejaVuSansMono.ttf"}, log),
              log),
          keyboard(world.clock, window.keys_) {
        world.game.init_screen(window);
        world.game.screen_object->set_pixels_per_meter(zoom);
        const BenchTricks tricks = BenchTricks::from_environment();
        window.canvas().set_tricks(tricks.canvas);
        world.game.ux_object->map_display->prefetch = tricks.prefetch_map;
        loop = std::make_unique<GameLoop>(world.game, window, keyboard);
    }

    enum Phase { clear, visibility, draw, keys, simulation, housekeeping, present, phase_count };
    static constexpr const char* phase_names[phase_count] = {"ms_clear",      "ms_visibility",   "ms_draw",   "ms_keys",
                                                             "ms_simulation", "ms_housekeeping", "ms_present"};

    // The steps of `GameLoop::frame` in its order, without the window events and the frame cap;
    // answers the frame's wall time. Presenting does nothing off-screen.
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
        window.poll_quit();
        window.present();
        t[7] = wall_ms();
        for (int p = 0; p < phase_count; ++p) phase_ms[p] += t[p + 1] - t[p];
        last_cpu_ms = process_cpu_ms() - cpu0;
        cpu_ms += last_cpu_ms;
        return t[phase_count] - t[0];
    }

    RecordingLogger log;
    GameWindow window;
    Keyboard keyboard;
    std::unique_ptr<GameLoop> loop;
    double phase_ms[phase_count] = {};
    double cpu_ms = 0;       // processor time of all threads
    double last_cpu_ms = 0;  // of the last frame
};

// With `paced`, frames come 40 ms apart as in the game (25 a second), and the processor time counted
// for a frame runs up to the start of the next one: whatever a thread does between frames is paid.
template <class GameWindow>
void run_drawn_frames(benchmark::State& state, int drones, double zoom, bool paced = false) {
    SdlStarted sdl(std::is_same_v<GameWindow, PresentingWindow>);
    DrawnBattle<GameWindow> battle(drones, 300, zoom);
    // The first frames fill the text cache and let the wrecks drop their strategies.
    for (int i = 0; i < 3; ++i) battle.frame();
    std::fill(std::begin(battle.phase_ms), std::end(battle.phase_ms), 0.0);
    battle.cpu_ms = 0;
    battle.window.canvas().reset_counts();
    std::vector<double> frames, cpu;
    for (auto _ : state) {
        const double start = wall_ms(), cpu0 = process_cpu_ms();
        frames.push_back(battle.frame());
        if (paced) {
            while (wall_ms() < start + 40) std::this_thread::sleep_for(std::chrono::microseconds(200));
            battle.cpu_ms += process_cpu_ms() - cpu0 - battle.last_cpu_ms;
            battle.last_cpu_ms = process_cpu_ms() - cpu0;
        }
        cpu.push_back(battle.last_cpu_ms);
    }

    const double n = double(state.iterations());
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["ms_frame_median"] = frames[frames.size() / 2];
    state.counters["ms_cpu_median"] = cpu[cpu.size() / 2];
    for (int p = 0; p < DrawnBattle<GameWindow>::phase_count; ++p)
        state.counters[DrawnBattle<GameWindow>::phase_names[p]] = battle.phase_ms[p] / n;
    state.counters["ms_cpu"] = battle.cpu_ms / n;
    const DrawCounts& c = battle.window.canvas().counts();
    state.counters["visible"] = double(battle.world.scene->get_all_visible_objects().size());
    state.counters["texts"] = double(c.texts) / n;
    state.counters["texts_outside"] = double(c.texts_outside) / n;
    state.counters["text_renders"] = double(c.text_renders) / n;
    state.counters["shapes"] = double(c.shapes) / n;
    state.counters["shapes_outside"] = double(c.shapes_outside) / n;
    state.counters["images"] = double(c.images) / n;
    state.counters["cached_texts"] = double(battle.window.canvas().cached_texts());
    state.counters["cached_mb"] = double(battle.window.canvas().cached_text_bytes()) / (1 << 20);
    state.counters["alive_end"] = double(battle.world.scene->alive_rovers().size());
}

// Arguments: drones, and 0 for zoom 5 or 1 for the whole battlefield.
void BM_WholeFrame(benchmark::State& state) {
    run_drawn_frames<OffscreenGameWindow>(state, int(state.range(0)),
                                          state.range(1) == 0 ? 5.0 : WHOLE_BATTLEFIELD_ZOOM);
}

// The same frames in a window on the display, each presented, 25 a second as in the game (but
// never waiting for a frame late).
void BM_PresentedFrame(benchmark::State& state) {
    try {
        run_drawn_frames<PresentingWindow>(state, int(state.range(0)),
                                           state.range(1) == 0 ? 5.0 : WHOLE_BATTLEFIELD_ZOOM, true);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// 40 frames of each scene, the medians of which the frame-rate goals are about.
BENCHMARK(BM_WholeFrame)
    ->ArgNames({"drones", "whole"})
    ->ArgsProduct({{300, 8000, 32000}, {0, 1}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentedFrame)
    ->ArgNames({"drones", "whole"})
    ->ArgsProduct({{300, 8000, 32000}, {0, 1}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
