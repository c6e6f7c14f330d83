#pragma once

#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app.h"
#include "support/fakes.h"

// A window driven by a script of timed key holds (and left-button holds) on a fake clock: every event
// pass looks at the time and holds down the keys and the button whose turn it is.
class TimedKeysWindow : public FakeWindow {
public:
    struct Hold {
        double at;  // seconds after the start
        Key key;
        double length = 0.12;
    };
    struct MouseHold {
        double at;  // seconds after the start
        Vec2 position;
        double length = 0.12;
    };
    TimedKeysWindow(FakeClock& clock, std::vector<Hold> script) : clock_(clock), start_(clock.now()), script_(script) {}

    bool poll_quit() override {
        ++passes;
        if (passes > 200000) throw std::runtime_error("the run did not end");
        double t = clock_.now() - start_;
        if (on_pass) on_pass(t);
        keys_.release_all();
        for (const auto& h : script_)
            if (t >= h.at && t < h.at + h.length) keys_.press(h.key);
        mouse_.left = false;
        for (const auto& m : mouse_script)
            if (t >= m.at && t < m.at + m.length) {
                mouse_.left = true;
                mouse_.pos = m.position;
            }
        if (quit_at && t >= *quit_at) {
            quit_at.reset();  // a close request arrives once, as SDL delivers it
            return true;
        }
        return false;
    }

    std::optional<double> quit_at;
    // Called at each event pass with the time since the start: to look at the data folder while the
    // game runs, or to throw as a crash would.
    std::function<void(double)> on_pass;
    std::vector<MouseHold> mouse_script;
    long passes = 0;

private:
    FakeClock& clock_;
    double start_;
    std::vector<Hold> script_;
};

struct WholeRun {
    explicit WholeRun(std::vector<TimedKeysWindow::Hold> script) : window(clock, std::move(script)) {}

    int run(bool on_steam = false) {
        Platform p{window,   clock,
                   seed,     sound,
                   browser,  nullptr,
                   game_log, scene_log,
                   out,      dir.path() / ".velmora",
                   on_steam, [this] { logging_configured = true; }};
        return run_program(p);
    }
    std::string file(const std::string& name) { return read_text_file(dir.path() / ".velmora" / name); }

    TempDir dir;
    FakeClock clock;
    std::uint64_t seed = 5;
    FakeSound sound;
    FakeBrowser browser;
    RecordingLogger game_log;
    RecordingLogger scene_log;
    std::ostringstream out;
    TimedKeysWindow window;
    bool logging_configured = false;
};
