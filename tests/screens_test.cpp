/*
 * Runs the start, loading, armed, end and suspended screens against a scripted window and a fake
 * clock, then checks the drawn lines, the returned ScreenResult and the counts left in the scene.
 * A test first installs window.before_pass, which is called with the pass number and presses keys
 * or asks the window to close; the screen then loops until a key, its time limit or a close
 * request ends it. A script therefore has to finish with something that ends the screen. All
 * durations are read from the fake clock, not from the machine's. The later tests cover the lines
 * about a kept battle and the local time they show.
 */
#include "screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "scene/scene.h"
#include "settings.h"
#include "support/scripted_screen.h"
#include "support/world.h"

namespace {

// Holds the version expected in the texts. A new version needs a change here and in the news
// heading of intro_head().
const std::string program = "velmora 0.1.41";
const Color white = colors::white;
const Color yellow = colors::yellow;
const Color red = colors::red;
const Color lightblue = colors::lightblue;

// keyboard is built from world.clock and window.keys_, and scene refers into world, so the order
// of these members matters: both sources must exist first.
struct ScreensTest : ::testing::Test {
    TestWorld world{42, false};
    ScriptedWindow window;
    Keyboard keyboard{world.clock, window.keys_};
    FakeBrowser browser;
    Scene& scene = *world.scene;

    ScreenIO io() { return {window, keyboard, world.clock}; }

    // Feeds the keys one after the other, each held until the keyboard takes it.
    void script(std::vector<Key> keys) { window.before_pass = KeyScript(window.keys_, keyboard, std::move(keys)); }

    // The lines of the last frame drawn, empty rows included, checked for place and font.
    std::vector<ScreenLine> drawn_lines() {
        // Rows are found from the y coordinate and not from the order of drawing. A row skipped by
        // the screen stays a default ScreenLine, and a second text on the same row replaces the
        // first.
        std::vector<ScreenLine> lines;
        for (const CanvasOp& op : window.canvas_.of(CanvasOp::text)) {
            EXPECT_EQ(op.a.x, 50);
            EXPECT_EQ(op.font, 1);
            EXPECT_FALSE(op.background.has_value());
            // Rows are 20 apart from y = 50, so y = 90 is row 2. The cast drops fractions: y = 65
            // also lands in row 0, and the next check catches it, because row 0 belongs at 50.
            auto row = static_cast<std::size_t>((op.a.y - 50) / 20);
            EXPECT_EQ(op.a.y, 50 + 20.0 * row) << op.str;
            if (lines.size() <= row) lines.resize(row + 1);
            lines[row] = {op.str, op.color};
        }
        return lines;
    }

    std::string drawn(std::size_t row) {
        auto lines = drawn_lines();
        return row < lines.size() ? lines[row].text : "";
    }
};

// The two counts stand third and second from the end, which lets other tests find them from the
// back whatever comes before.
std::vector<ScreenLine> common_tail(const std::string& record, int enemy, int own) {
    return {
        {"", white},
        {"Your personal record in Ultra (1 own base, 30 enemy bases): " + record, lightblue},
        {"", white},
        {"Battlefield parameters:", white},
        {"Enemy bases: " + std::to_string(enemy) + "  [Up] or [Down] to change", white},
        {"Own bases: " + std::to_string(own) + "     [PgUp] or [PgDown] to change", white},
        {"[Enter] to proceed or [U] to play Ultra", white},
    };
}

std::vector<ScreenLine> news() {
    return {
        {"- Multiple home bases", white},           {"- Drone gallery", white},
        {"- Create own drone classes", white},      {"- 'Ultra' game", white},
        {"- Signed executable for Windows", white}, {"- Trivia: quit key needs confirmation", white},
    };
}

// Flattens the blocks in the order given, so that a test can put edition-dependent lines between
// the shared ones.
std::vector<ScreenLine> joined(std::vector<std::vector<ScreenLine>> parts) {
    std::vector<ScreenLine> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<ScreenLine> intro_head() {
    return {
        {program + " initialized. Welcome, commander.", white},
        {"All systems ready, not armed.", yellow},
        {"", white},
        {"News from DEVs for version 0.1.41:", white},
    };
}

TEST_F(ScreensTest, StartScreenOfTheOrdinaryEditionShowsLoreLinksAndCounts) {
    scene.enemy_bases_count = 4;
    scene.home_bases_count = 2;
    // 287.5 lies halfway between 287 and 288 and is shown as the even one, hence "288 sec" below.
    world.game.highest_score = 287.5;
    script({keys::Return});
    EXPECT_EQ(intro_screen(io(), world.game, browser, std::nullopt, false), ScreenResult::proceed);

    auto expected = joined({
        intro_head(),
        {{"- peace talks with sigorians were (again) freezed, as you probably noticed. It is up to us, again.", white}},
        news(),
        {{"- reduv izuviz. kick thz bastardz out to Sigoria, men", white},
         {"*** Web links: Press [H] for homepage, [R] for reddit. Opens in default browser. Can be tracked by "
          "enemy ***",
          yellow}},
        common_tail("288 sec", 4, 2),
    });
    EXPECT_EQ(drawn_lines(), expected);
    // The black fill has to be the first operation of the frame; a fill drawn after the texts
    // would cover them.
    EXPECT_EQ(window.canvas_.ops.front().kind, CanvasOp::fill);
    EXPECT_EQ(window.canvas_.ops.front().color, colors::black);
    EXPECT_GE(window.presented, 1);
}

TEST_F(ScreensTest, StartScreenOfTheStoreEditionLeavesTheLoreOutAndAnnouncesAnUpdate) {
    script({keys::Return});
    // The download address ends in a line break and is not shown itself; its presence brings the
    // red line about [N]. With no record and no counts set, the tail reads "not set", 1 and 1.
    intro_screen(io(), world.game, browser, std::string("https://example.org/get\n"), true);

    auto expected = joined({
        intro_head(),
        news(),
        {{"*** Web links: Press [H] for Steam homepage, [R] for reddit. Opens in default browser. Can be tracked "
          "by enemy ***",
          yellow},
         {"!!! New version available !!! Press [N] to open download link in browser", red}},
        common_tail("not set", 1, 1),
    });
    EXPECT_EQ(drawn_lines(), expected);
}

// One run of the start screen: the counts before it, the keys pressed one after the other, and the
// counts expected in the scene afterwards.
struct CountCase {
    const char* name;
    int enemy_before;
    int own_before;
    std::vector<Key> keys;
    int enemy_after;
    int own_after;
};

TEST_F(ScreensTest, CountersMoveByOneWithinOneToThirtyOnlyByTheKeys) {
    // Going from 1 to 30 takes 29 presses, so the last 11 push against the upper limit.
    std::vector<Key> forty_ups(40, keys::Up);
    forty_ups.push_back(keys::Return);
    // The limits act on a key press, not on the starting counts: 42 and 0 survive a plain Return,
    // while Down makes 42 into 41 and Page Up makes 0 into 1. In the mixed case 5 goes to 6, 5 and
    // 4, and 3 goes to 4. [U] overrides both counts with 30 and 1.
    const CountCase cases[] = {
        {"Up 40 times from 1 stops at 30", 1, 1, forty_ups, 30, 1},
        {"Page Down at 1 keeps 1", 1, 1, {keys::PageDown, keys::Return}, 1, 1},
        {"Down at 1 keeps 1", 1, 1, {keys::Down, keys::Return}, 1, 1},
        {"Page Up at 30 keeps 30", 3, 30, {keys::PageUp, keys::Return}, 3, 30},
        {"mixed steps", 5, 3, {keys::Up, keys::Down, keys::Down, keys::PageUp, keys::Return}, 4, 4},
        {"counts from the file are kept as they are", 42, 0, {keys::Return}, 42, 0},
        {"a key moves an out-of-range count back by one", 42, 0, {keys::Down, keys::PageUp, keys::Return}, 41, 1},
        {"U plays Ultra whatever the counts", 7, 4, {keys::Up, keys::letter('u')}, 30, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world, window and keyboard for each case, so that no held key, lockout or count
        // carries over from the one before.
        TestWorld w{1, false};
        ScriptedWindow win;
        Keyboard kb{w.clock, win.keys_};
        win.before_pass = KeyScript(win.keys_, kb, c.keys);
        w.scene->enemy_bases_count = c.enemy_before;
        w.scene->home_bases_count = c.own_before;
        EXPECT_EQ(intro_screen({win, kb, w.clock}, w.game, browser, std::nullopt, false), ScreenResult::proceed);
        EXPECT_EQ(w.scene->enemy_bases_count, c.enemy_after);
        EXPECT_EQ(w.scene->home_bases_count, c.own_after);
    }
    // The browser is shared by all the cases, so one check at the end covers them all.
    EXPECT_TRUE(browser.opened.empty());
}

TEST_F(ScreensTest, CountersShownOnTheScreenFollowTheKeys) {
    std::vector<Key> keys(40, keys::Up);
    keys.push_back(keys::PageUp);
    keys.push_back(keys::Return);
    script(keys);
    intro_screen(io(), world.game, browser, std::nullopt, false);
    auto lines = drawn_lines();
    ASSERT_GE(lines.size(), 2u);
    // Counted from the end, because the lines above vary with the edition and the news. 40 presses
    // of Up stop at 30, and one Page Up takes the own bases from 1 to 2.
    EXPECT_EQ(lines[lines.size() - 3].text, "Enemy bases: 30  [Up] or [Down] to change");
    EXPECT_EQ(lines[lines.size() - 2].text, "Own bases: 2     [PgUp] or [PgDown] to change");
}

// A tap is down for about a tenth of a second. The screen takes it as its events showed it, at the
// time it took them: a slow picture drawn in between (a busy machine) does not let the lockout run
// out on a key that has long been let go, which would count one tap twice.
TEST_F(ScreensTest, ATapCountsOnceWhenTheScreenDrawsSlowly) {
    // Lets a chosen picture take time: present() moves the fake clock forward after drawing, then
    // resets the delay so that it applies once.
    struct SlowWindow : ScriptedWindow {
        FakeClock* clock = nullptr;
        double next_present_takes = 0;
        void present() override {
            ScriptedWindow::present();
            clock->advance(next_present_takes);
            next_present_takes = 0;
        }
    } win;
    win.clock = &world.clock;
    Keyboard kb{world.clock, win.keys_};
    std::optional<double> tapped_at;
    win.before_pass = [&](int pass) {
        if (pass == 25) {  // past the lockout since the screen opened
            win.keys_.press(keys::Up);
            tapped_at = world.clock.now();
        }
        // The slow picture moves the clock 0.25 s on, past the 0.12 s of the tap, so the key is
        // let go at the start of the next pass. By the clock it then seems to have been down for
        // longer than the 0.2 s between two accepted keys, which must not count as a second press.
        if (tapped_at && world.clock.now() >= *tapped_at + 0.12) win.keys_.release(keys::Up);
        // The picture after the one that showed the key down takes a quarter of a second.
        if (pass == 26) win.next_present_takes = 0.25;
        // Ends the screen by a close request, as no Return is pressed; this keeps the counts, so
        // the next check can read them.
        if (pass == 60) win.quit_requested = true;
    };
    scene.enemy_bases_count = 1;
    EXPECT_EQ(intro_screen({win, kb, world.clock}, world.game, browser, std::nullopt, false), ScreenResult::proceed);
    // One tap takes 1 to 2; a tap counted twice would give 3.
    EXPECT_EQ(scene.enemy_bases_count, 2);
}

TEST_F(ScreensTest, CloseRequestOnTheStartScreenProceedsWithTheShownCounts) {
    // Kept as a local and called from the lambda by reference, so that accepted() can be asked
    // during the run. A KeyScript put straight into before_pass would be a separate copy.
    KeyScript keys(window.keys_, keyboard, {keys::Up, keys::Up, keys::PageUp});
    window.before_pass = [&](int pass) {
        keys(pass);
        // Waits until the three keys have been taken, since a close request ends the screen and
        // later keys would be lost. The counts then are 1 + 2 = 3 and 1 + 1 = 2.
        if (keys.accepted() == 3) window.quit_requested = true;
    };
    EXPECT_EQ(intro_screen(io(), world.game, browser, std::nullopt, false), ScreenResult::proceed);
    EXPECT_EQ(scene.enemy_bases_count, 3);
    EXPECT_EQ(scene.home_bases_count, 2);
}

struct LinkCase {
    const char* name;
    bool on_steam;
    Key key;
    std::string url;
};

TEST_F(ScreensTest, WebLinksOpenOnePageAndLeaveWithoutKeepingTheCounts) {
    // The line break at the end is deliberate input: the address has to reach the browser exactly
    // as it was passed in.
    const std::string download = "https://example.org/velmora-0.1.42.zip\n";
    const LinkCase cases[] = {
        {"H, ordinary edition", false, keys::letter('h'), std::string(settings::HOMEPAGE_URL)},
        {"H, store edition", true, keys::letter('h'), std::string(settings::STEAM_URL)},
        {"R", false, keys::letter('r'), std::string(settings::REDDIT_URL)},
        {"N with a download address", false, keys::letter('n'), download},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w{1, false};
        ScriptedWindow win;
        Keyboard kb{w.clock, win.keys_};
        FakeBrowser b;
        w.scene->enemy_bases_count = 5;
        w.scene->home_bases_count = 2;
        // Up and Page Down change the counts on the screen to 6 and 1 before the link key. Leaving
        // by a link drops them, so the scene must still hold 5 and 2.
        win.before_pass = KeyScript(win.keys_, kb, {keys::Up, keys::PageDown, c.key});
        EXPECT_EQ(intro_screen({win, kb, w.clock}, w.game, b, download, c.on_steam), ScreenResult::left);
        // Comparing the whole list also fails when a page is opened twice.
        EXPECT_EQ(b.opened, std::vector<std::string>{c.url});
        EXPECT_EQ(w.scene->enemy_bases_count, 5);
        EXPECT_EQ(w.scene->home_bases_count, 2);
    }
}

TEST_F(ScreensTest, NDoesNothingWithoutADownloadAddress) {
    // N is held for a second, then Return.
    window.before_pass = [&](int pass) {
        if (pass == 1) window.keys_.press(keys::letter('n'));
        if (pass == 100) {
            // N has to be let go first, so that Return is the one key down from here on.
            window.keys_.release_all();
            window.keys_.press(keys::Return);
        }
    };
    EXPECT_EQ(intro_screen(io(), world.game, browser, std::nullopt, false), ScreenResult::proceed);
    EXPECT_TRUE(browser.opened.empty());
    // Shows that the screen was still running after the long press of N and was ended by Return.
    EXPECT_GE(window.passes, 100);
}

TEST_F(ScreensTest, ScreensRestBetweenPassesAndTakeKeysAtMostFiveTimesASecond) {
    script({keys::Up, keys::Return});
    double start = world.clock.now();
    intro_screen(io(), world.game, browser, std::nullopt, false);
    // Two keys, 0.2 s apart each, the first 0.2 s after the keyboard was made.
    EXPECT_NEAR(world.clock.now() - start, 0.4, 2 * SCREEN_PASS_PAUSE);
    // The number of passes has to fit one pause for each, which a screen that loops without
    // resting would exceed by far.
    EXPECT_NEAR(window.passes, 0.4 / SCREEN_PASS_PAUSE, 3);
}

TEST_F(ScreensTest, LoadingScreenGrowsItsDotsForOnePointSixSeconds) {
    std::vector<std::string> frames;
    // The hook runs before a pass and so records the picture of the pass before it. On the first
    // pass the canvas has no text yet and nothing is recorded.
    window.before_pass = [&](int) {
        auto texts = window.canvas_.texts();
        if (!texts.empty()) frames.push_back(texts.back());
    };
    double start = world.clock.now();
    EXPECT_EQ(loading_screen(io()), ScreenResult::proceed);
    double took = world.clock.now() - start;
    EXPECT_GT(took, 1.6);
    EXPECT_LT(took, 1.6 + 2 * SCREEN_PASS_PAUSE);

    const std::string base = program + " is searching for the battlefield";
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), base);
    // Seven dots a second over 1.6 s make 11.2, of which 11 are complete.
    EXPECT_EQ(frames.back(), base + std::string(11, '.'));
    std::size_t previous = 0;
    for (const auto& f : frames) {
        // rfind with position 0 tries only the start of the string, so this is a test for the
        // prefix; the subtraction below relies on it.
        ASSERT_EQ(f.rfind(base, 0), 0u);
        std::size_t dots = f.size() - base.size();
        EXPECT_EQ(f.substr(base.size()), std::string(dots, '.'));
        EXPECT_GE(dots, previous);
        previous = dots;
    }
}

TEST_F(ScreensTest, LoadingScreenShowsSevenDotsPerSecond) {
    std::vector<std::pair<double, std::size_t>> seen;
    double start = world.clock.now();
    const std::size_t base = (program + " is searching for the battlefield").size();
    window.before_pass = [&](int) {
        auto texts = window.canvas_.texts();
        // The canvas still shows the previous pass, drawn one pause ago, so that pause is taken
        // off the time. The dots are the characters beyond the fixed text.
        if (!texts.empty()) seen.push_back({world.clock.now() - start - SCREEN_PASS_PAUSE, texts.back().size() - base});
    };
    loading_screen(io());
    for (auto [t, dots] : seen) {
        // Frames at exact multiples of 1/7 s can go either way by rounding of the pauses.
        if (std::abs(7 * t - std::round(7 * t)) < 1e-6) continue;
        // The cast rounds down: at 0.5 s, 7 * 0.5 = 3.5 gives 3 dots.
        EXPECT_EQ(dots, static_cast<std::size_t>(7 * t)) << "at " << t << " s";
    }
}

TEST_F(ScreensTest, CloseRequestEndsTheLoadingScreenAtOnce) {
    window.quit_requested = true;
    double start = world.clock.now();
    EXPECT_EQ(loading_screen(io()), ScreenResult::proceed);
    // With the request set before the call, the screen must return without a single pause or
    // picture, so the clock has not moved at all.
    EXPECT_EQ(world.clock.now(), start);
    EXPECT_EQ(window.presented, 0);
}

TEST_F(ScreensTest, ArmedScreenShowsTheCountsAndStopsOnC) {
    scene.enemy_bases_count = 12;
    scene.home_bases_count = 3;
    script({keys::letter('c')});
    EXPECT_EQ(loaded_screen(io(), scene), ScreenResult::stopped);
    std::vector<ScreenLine> expected = {
        {program + " in combat mode.", white},
        {"Battlefield with 12 enemy base(s) and 3 own base(s) found.", white},
        {"All systems armed.", red},
        {"Press [Enter] to take command, C to stop", red},
    };
    EXPECT_EQ(drawn_lines(), expected);
}

TEST_F(ScreensTest, ArmedScreenProceedsOnReturnOrACloseRequest) {
    script({keys::Return});
    EXPECT_EQ(loaded_screen(io(), scene), ScreenResult::proceed);

    ScriptedWindow closing;
    closing.quit_requested = true;
    EXPECT_EQ(loaded_screen({closing, keyboard, world.clock}, scene), ScreenResult::proceed);
}

TEST_F(ScreensTest, EndScreenReportsTheBattle) {
    scene.enemy_bases_count = 3;
    scene.home_bases_count = 2;
    ASSERT_TRUE(scene.set_spawn_batch_size(5));
    // The battle has to start before the clock is moved, as the time on the battlefield counts
    // from here. The 286.5 s are then shown as 286, the even neighbour.
    world.game.start();
    scene.spawn_drones();
    world.clock.advance(286.5);
    world.game.score = 123456;
    world.game.exit_message = "Mission failed.";
    world.game.highest_score = 250.25;

    std::vector<ScreenLine> expected = {
        {"Mission failed.", white},
        {"[ABORT] signal received.", white},
        {"Remaining budget: 123456", white},
        {"Time on battlefield: 286 s", white},
        {"Own drones: 5", white},
        {"Enemy drones: 3", white},
        {"Own bases survived: 2", white},
        {"", white},
        {"Your personal record in Ultra (1 own base, 30 enemy bases): 250 sec", lightblue},
        {"", white},
        {program + " disarmed and closing.", colors::lightgreen},
        {"Good night, commander. Reduv Izuviz!", white},
        {"Press [Enter] to quit", white},
    };
    script({keys::Return});
    game_over_screen(io(), world.game, false);
    EXPECT_EQ(drawn_lines(), expected);
}

// Without the message the list has 12 lines instead of 13 and every index moves up by one. The
// store edition, chosen by true, also shortens the farewell.
TEST_F(ScreensTest, EndScreenWithoutAnExitMessageStartsWithTheAbortLine) {
    world.game.start();
    world.clock.advance(287.5);
    auto lines = game_over_lines(world.game, true);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0].text, "[ABORT] signal received.");
    EXPECT_EQ(lines[2].text, "Time on battlefield: 288 s");
    EXPECT_EQ(lines[7].text, "Your personal record in Ultra (1 own base, 30 enemy bases): not set");
    EXPECT_EQ(lines[10].text, "Good night, commander.");

    // A close request ends the screen too.
    window.quit_requested = true;
    game_over_screen(io(), world.game, true);
    // The screen must end within its first pass, without waiting for Return.
    EXPECT_EQ(window.passes, 1);
}

TEST(PersonalRecordLine, RoundsHalvesToTheEvenSecond) {
    struct Case {
        std::optional<double> record;
        std::string shown;
    };
    // The halves show the rule: 0.5 goes down to 0, 1.5 up to 2, 286.5 down and 287.5 up. A record
    // of exactly 0.0 counts as not set, like a missing one, whereas 0.5 is a record and reads "0
    // sec".
    const Case cases[] = {
        {287.5, "288 sec"}, {286.5, "286 sec"}, {287.0, "287 sec"},        {286.51, "287 sec"}, {287.49, "287 sec"},
        {0.5, "0 sec"},     {1.5, "2 sec"},     {std::nullopt, "not set"}, {0.0, "not set"},
    };
    for (const auto& c : cases) {
        ScreenLine line = get_personal_record_line(c.record);
        EXPECT_EQ(line.text, "Your personal record in Ultra (1 own base, 30 enemy bases): " + c.shown);
        EXPECT_EQ(line.color, lightblue);
    }
}

}  // namespace

// ---- The kept battle ----

namespace {

// Local time as the machine's zone gives it; the tests that show it run in UTC.
struct UtcZone {
    // Copies the old value before setting the new one, because the pointer from getenv may not
    // survive setenv. tzset makes the C library take up the change. The zone belongs to the whole
    // process, so the destructor has to restore it for later tests, which it also does when an
    // ASSERT leaves the test early.
    UtcZone() {
        if (const char* tz = std::getenv("TZ")) old = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcZone() {
        if (old)
            ::setenv("TZ", old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Empty when TZ was not set at all; the destructor then removes the variable instead of
    // setting it to an empty string, which would mean something else.
    std::optional<std::string> old;
};

}  // namespace

TEST(LocalDateTime, ShowsTheMinuteInTheLocalZone) {
    UtcZone utc;
    EXPECT_EQ(local_date_time(0), "1970-01-01 00:00");
    EXPECT_EQ(local_date_time(1797000000), "2026-12-11 14:40");
    // 59 seconds later is still the same minute, so seconds are cut off and not rounded.
    EXPECT_EQ(local_date_time(1797000059), "2026-12-11 14:40");
    ::setenv("TZ", "UTC-2", 1);  // two hours east
    ::tzset();
    // In this notation the number is what must be added to local time to reach UTC, so -2 puts
    // local time two hours ahead and 14:40 becomes 16:40.
    EXPECT_EQ(local_date_time(1797000000), "2026-12-11 16:40");
}

// The lines under the start screen's last one: the kept battle to continue and the warning that a
// new battle abandons it; or why the kept one could not be continued; or nothing.
TEST_F(ScreensTest, StartScreenOffersTheKeptBattleOrSaysWhyItCannot) {
    // The expected lines contain a local time, so the zone must be fixed before any line is built.
    UtcZone utc;
    const Color lightgreen = Color::named("lightgreen");
    const ScreenLine abandons{"A new battle ([Enter] or [U]) abandons the suspended one", yellow};
    const struct {
        const char* what;
        // Filled by position: the summary of the battle offered, why the suspended one failed and
        // the name it was set aside under, whether the offered one was interrupted, then the
        // failure and the name for the interrupted one. An empty name means that the file could
        // not be moved.
        KeptBattleNote kept;
        // What must follow the ordinary lines, in order: the offer with its warning first, then
        // the failures in red.
        std::vector<ScreenLine> extra;
    } cases[] = {
        {"nothing kept", {}, {}},
        {"an Ultra battle",
         {snapshot::Summary{true, 30, 1, 287.5, 1797000000, "", 0}, "", "", false, "", ""},
         {{"[C] to continue: Ultra, 288 s on battlefield, suspended 2026-12-11 14:40", lightgreen}, abandons}},
        {"a battle of chosen counts",
         {snapshot::Summary{false, 12, 3, 42.4, 1797000000, "", 0}, "", "", false, "", ""},
         {{"[C] to continue: 12 enemy / 3 own bases, 42 s on battlefield, suspended 2026-12-11 14:40", lightgreen},
          abandons}},
        {"an unreadable one set aside",
         {std::nullopt, "the snapshot is cut short", "suspended.unreadable.2.snapshot", false, "", ""},
         {{"The suspended battle could not be continued (kept as suspended.unreadable.2.snapshot):", red},
          {"the snapshot is cut short", red}}},
        {"an unreadable one that could not be moved",
         {std::nullopt, "not a file", "", false, "", ""},
         {{"The suspended battle could not be continued:", red}, {"not a file", red}}},
        {"an interrupted battle",
         {snapshot::Summary{true, 30, 1, 70.4, 1797000000, "20261211-143800.replay", 1750}, "", "", true, "", ""},
         {{"[C] to continue the battle interrupted at 2026-12-11 14:40: Ultra, 70 s on battlefield", lightgreen},
          {"A new battle ([Enter] or [U]) abandons the interrupted one", yellow}}},
        {"an interrupted battle set aside beside a suspended one offered",
         {snapshot::Summary{false, 2, 1, 5, 1797000000, "", 0}, "", "", false, "corrupted data (a checksum differs)",
          "checkpoint.unreadable.snapshot"},
         {{"[C] to continue: 2 enemy / 1 own bases, 5 s on battlefield, suspended 2026-12-11 14:40", lightgreen},
          abandons,
          {"The interrupted battle could not be continued (kept as checkpoint.unreadable.snapshot):", red},
          {"corrupted data (a checksum differs)", red}}},
        {"both unreadable, the interrupted one not moved",
         {std::nullopt, "not a file", "suspended.unreadable.snapshot", false, "the snapshot is cut short", ""},
         {{"The suspended battle could not be continued (kept as suspended.unreadable.snapshot):", red},
          {"not a file", red},
          {"The interrupted battle could not be continued:", red},
          {"the snapshot is cut short", red}}},
    };
    for (const auto& c : cases) {
        // Builds the screen's lines with and without the note. The note may only append, so the
        // shorter list has to be an exact beginning of the longer one.
        std::vector<ScreenLine> lines = intro_lines(1, 1, std::nullopt, std::nullopt, true, c.kept);
        std::vector<ScreenLine> without = intro_lines(1, 1, std::nullopt, std::nullopt, true);
        // Has to stop the test on a wrong size: the comparison and the iterator arithmetic below
        // would otherwise run past the end of a list that is too short.
        ASSERT_EQ(lines.size(), without.size() + c.extra.size()) << c.what;
        EXPECT_TRUE(std::equal(without.begin(), without.end(), lines.begin())) << c.what;
        EXPECT_EQ(std::vector<ScreenLine>(lines.begin() + static_cast<long>(without.size()), lines.end()), c.extra)
            << c.what;
    }
}

// C continues only when a battle is kept; otherwise it does nothing and the screen waits on.
TEST_F(ScreensTest, CContinuesOnlyAKeptBattle) {
    // C held for half a second, then Return.
    window.before_pass = [this](int pass) {
        // Runs on every pass and clears the keys first, so that C is up when Return takes over at
        // pass 50.
        window.keys_.release_all();
        window.keys_.press(pass < 50 ? keys::letter('c') : keys::Return);
    };
    EXPECT_EQ(intro_screen(io(), world.game, browser, std::nullopt, false), ScreenResult::proceed);
    EXPECT_GE(window.passes, 50);
    // Return is still held from the run above and would otherwise be down when the next script
    // starts.
    window.keys_.release_all();

    KeptBattleNote kept{snapshot::Summary{false, 3, 1, 10, 0, "", 0}, "", "", false, "", ""};
    scene.enemy_bases_count = 5;
    script({keys::Up, keys::letter('c')});
    EXPECT_EQ(intro_screen(io(), world.game, browser, std::nullopt, false, kept), ScreenResult::continued);
    // Up had raised the count on the screen to 6; continuing drops it just as a web link does.
    EXPECT_EQ(scene.enemy_bases_count, 5) << "the counts chosen for a new battle are not kept";
}

TEST_F(ScreensTest, SuspendedScreenSaysWhereTheBattleIsKeptAndHowToContinue) {
    world.game.start();
    // 64.5 is a half as well and goes to the even 64, in the screen below and in the lines of the
    // failed case.
    world.clock.advance(64.5);
    const Color lightgreen = Color::named("lightgreen");
    std::vector<ScreenLine> expected = {
        {"[SUSPEND] signal received.", white},
        {"Battle suspended after 64 s on battlefield and kept in", white},
        {"/home/someone/.velmora/suspended.snapshot", white},
        {"", white},
        {"To continue it, start the game again and press [C] on the start screen.", lightblue},
        {"", white},
        {program + " disarmed and closing.", lightgreen},
        {"Good night, commander. Reduv Izuviz!", white},
        {"Press [Enter] to quit", white},
    };
    script({keys::Return});
    // The two flags are whether the battle was kept and whether this is the store edition. The
    // first swaps the hint on continuing for the red failure lines, the second shortens the
    // farewell.
    suspended_screen(io(), world.game, "/home/someone/.velmora/suspended.snapshot", true, false);
    EXPECT_EQ(drawn_lines(), expected);

    std::vector<ScreenLine> not_kept = suspended_lines(world.game, "/data/suspended.snapshot", false, true);
    ASSERT_EQ(not_kept.size(), 9u);
    EXPECT_EQ(not_kept[1], (ScreenLine{"The battle could not be kept: cannot write", red}));
    EXPECT_EQ(not_kept[2], (ScreenLine{"/data/suspended.snapshot", red}));
    EXPECT_EQ(not_kept[4], (ScreenLine{"It ended after 64 s on battlefield.", white}));
    EXPECT_EQ(not_kept[7].text, "Good night, commander.");

    // A close request ends the screen too.
    window.quit_requested = true;
    // The window has already been used for the first screen, so its count must restart for the
    // check below to mean one pass of this screen.
    window.passes = 0;
    suspended_screen(io(), world.game, "/data/suspended.snapshot", true, true);
    EXPECT_EQ(window.passes, 1);
}
