#include "app.h"

#include <gtest/gtest.h>

#include <functional>

#include "io/json_file.h"
#include "support/fakes.h"

namespace {

// A window driven by a script of timed key holds on a fake clock: every event pass looks at the
// time and holds down the keys whose turn it is.
class ScriptedWindow : public FakeWindow {
public:
    struct Hold {
        double at;  // seconds after the start
        Key key;
        double length = 0.12;
    };
    ScriptedWindow(FakeClock& clock, std::vector<Hold> script) : clock_(clock), start_(clock.now()), script_(script) {}

    bool poll_quit() override {
        ++passes;
        if (passes > 200000) throw std::runtime_error("the run did not end");
        double t = clock_.now() - start_;
        keys_.release_all();
        for (const auto& h : script_)
            if (t >= h.at && t < h.at + h.length) keys_.press(h.key);
        if (quit_at && t >= *quit_at) {
            quit_at.reset();  // a close request arrives once, as SDL delivers it
            return true;
        }
        return false;
    }

    std::optional<double> quit_at;
    long passes = 0;

private:
    FakeClock& clock_;
    double start_;
    std::vector<Hold> script_;
};

struct WholeRun {
    explicit WholeRun(std::vector<ScriptedWindow::Hold> script) : window(clock, std::move(script)) {}

    int run(bool on_steam = false) {
        Platform p{window,   clock,
                   random,   sound,
                   browser,  nullptr,
                   game_log, scene_log,
                   out,      dir.path() / ".velmora",
                   on_steam, [this] { logging_configured = true; }};
        return run_program(p);
    }
    std::string file(const std::string& name) { return read_text_file(dir.path() / ".velmora" / name); }

    TempDir dir;
    FakeClock clock;
    SeededRandom random{5};
    FakeSound sound;
    FakeBrowser browser;
    RecordingLogger game_log;
    RecordingLogger scene_log;
    std::ostringstream out;
    ScriptedWindow window;
    bool logging_configured = false;
};

}  // namespace

TEST(WholeRun, StartArmQuitFromTheMenuAndSaveEverything) {
    // Return on the start screen, Return on the armed screen after loading, then Q and Return in
    // the battle, and Return on the end screen.
    WholeRun r(
        {{0.5, keys::Return}, {2.5, keys::Return}, {4.0, keys::letter('q')}, {4.5, keys::Return}, {6.0, keys::Return}});
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.logging_configured);
    EXPECT_TRUE(r.game_log.contains("INFO:Quitting"));
    EXPECT_EQ(r.file("game.json"),
              "{\n    \"grid_visible\": false,\n    \"highest_score\": null,\n    \"pixels_per_meter\": 5\n}");
    EXPECT_NE(r.file("scene.json").find("\"enemy_bases_count\": 1"), std::string::npos);
    EXPECT_NE(r.file("map.json").find("\"history\": false"), std::string::npos);
    // The end screen was shown without an exit message.
    EXPECT_TRUE(r.window.canvas_.has_text("[ABORT] signal received."));
    EXPECT_FALSE(r.window.canvas_.has_text("Mission failed."));
    EXPECT_FALSE(r.window.canvas_.has_text("Mission successful."));
    EXPECT_EQ(r.sound.played.front(), "spawned_own.flac");
}

TEST(WholeRun, StoppingOnTheArmedScreenKeepsTheChosenCounts) {
    WholeRun r({{0.5, keys::Up}, {1.0, keys::Up}, {1.5, keys::PageUp}, {2.0, keys::Return}, {4.0, keys::letter('c')}});
    EXPECT_EQ(r.run(), 0);
    std::string scene = r.file("scene.json");
    EXPECT_NE(scene.find("\"enemy_bases_count\": 3"), std::string::npos) << scene;
    EXPECT_NE(scene.find("\"home_bases_count\": 2"), std::string::npos) << scene;
    EXPECT_TRUE(r.sound.played.empty());  // no battle
}

TEST(WholeRun, AnUltraGameSetsTheRecordWhateverItsOutcome) {
    WholeRun r({{0.5, keys::letter('u')},
                {2.5, keys::Return},
                {4.0, keys::letter('q')},
                {4.5, keys::Return},
                {6.0, keys::Return}});
    EXPECT_EQ(r.run(), 0);
    auto j = OrderedJson::parse(r.file("game.json"));
    ASSERT_TRUE(j["highest_score"].is_number());
    EXPECT_GT(j["highest_score"].get<double>(), 1.0);
    EXPECT_LT(j["highest_score"].get<double>(), 3.0);
    EXPECT_NE(r.file("scene.json").find("\"enemy_bases_count\": 30"), std::string::npos);
}

TEST(WholeRun, AWindowCloseDuringTheBattleEndsItAndTheEndScreenFollows) {
    WholeRun r({{0.5, keys::Return}, {2.5, keys::Return}, {6.0, keys::Return}});
    r.window.quit_at = 4.0;
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.window.canvas_.has_text("[ABORT] signal received."));
    EXPECT_TRUE(std::filesystem::exists(r.dir.path() / ".velmora" / "game.json"));
}

TEST(WholeRun, AWebLinkOnTheStartScreenSavesAndEndsWithoutPlaying) {
    WholeRun r({{0.5, keys::Up}, {1.0, keys::letter('h')}});
    EXPECT_EQ(r.run(), 0);
    ASSERT_EQ(r.browser.opened.size(), 1u);
    // The counts changed on the screen are not kept.
    EXPECT_NE(r.file("scene.json").find("\"enemy_bases_count\": 1"), std::string::npos);
}
