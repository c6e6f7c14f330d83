/*
 * Shows the program's text screens and reports to the caller how the player left them. Most
 * screens come in two halves: one function builds a list of coloured lines from the state it is
 * given, and a loop draws that list until a key or a close request ends it. The loops share
 * draw_lines() and sleep for SCREEN_PASS_PAUSE between passes. The start screen works on its own
 * copies of the base counts and writes them to the scene only when a new battle is to begin, so
 * the screen after the loading one can read them there.
 */
#include "screens.h"

#include <cmath>
#include <ctime>

#include "game.h"
#include "scene/scene.h"
#include "settings.h"
#include "ux/keyboard.h"
#include "ux/window.h"

namespace {

// The keys on the start screen move both base counts within these limits. They do not clamp a
// count that already lies outside.
constexpr int MIN_BASES = 1;
constexpr int MAX_BASES = 30;
constexpr double LOADING_SECONDS = 1.6;
constexpr double LOADING_DOTS_PER_SECOND = 7;

std::string program_name() { return std::string(settings::PROGRAM_NAME); }

// The news item without its surrounding blanks; empty for a blank item.
std::string trimmed(std::string_view text) {
    const char* blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    // A blank text must leave here, since substr() throws when it is given npos as its start.
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    // Both positions are inclusive, hence the + 1: for " ab " first is 1 and last is 2, which
    // gives a length of 2.
    return std::string(text.substr(first, last - first + 1));
}

// Goes through an integer because std::to_string() of a double would add six decimals. A value of
// 2.5 gives "2" and 3.5 gives "4".
std::string whole(double value) { return std::to_string(static_cast<long long>(round_half_even(value))); }

// One pass's picture: black, then each line at its row in the 15-point font.
void draw_lines(Window& window, const std::vector<ScreenLine>& lines) {
    Canvas& canvas = window.canvas();
    canvas.fill(colors::black);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty line draws nothing but still takes up its row, because the row comes from the
        // index: the third line stands at y = 50 + 20 * 2 = 90 whether or not the second has text.
        if (lines[i].text.empty()) continue;
        canvas.text(lines[i].text, Vec2{50, 50 + 20.0 * static_cast<double>(i)}, lines[i].color, std::nullopt, 1);
    }
    window.present();
}

// The closing lines that the end screen and the suspended battle's screen share.
void add_closing_lines(std::vector<ScreenLine>& lines, bool on_steam) {
    Color white = Color::named("white");
    lines.push_back({program_name() + " disarmed and closing.", Color::named("lightgreen")});
    lines.push_back({on_steam ? "Good night, commander." : "Good night, commander. Reduv Izuviz!", white});
    lines.push_back({"Press [Enter] to quit", white});
}

// "Ultra" or "3 enemy / 1 own bases".
std::string battle_kind(const snapshot::Summary& battle) {
    // The Ultra flag wins over the counts, which are then not shown.
    if (battle.ultra) return "Ultra";
    return std::to_string(battle.enemy_bases) + " enemy / " + std::to_string(battle.own_bases) + " own bases";
}

// Lines under the start screen's last one: the kept battle to continue, and what a new battle does
// to it; or why the kept battle could not be continued.
void add_kept_battle_lines(std::vector<ScreenLine>& lines, const KeptBattleNote& kept) {
    // The kept battle and the two reasons for unreadable ones are looked at independently, so the
    // screen can offer one battle and explain the failure of another at the same time.
    if (kept.battle) {
        const snapshot::Summary& battle = *kept.battle;
        // Put together once, since both wordings below use it: the interrupted one names the time
        // first, the suspended one last.
        const std::string what = battle_kind(battle) + ", " + whole(battle.seconds) + " s on battlefield";
        lines.push_back(
            {kept.interrupted
                 ? "[C] to continue the battle interrupted at " + local_date_time(battle.kept_at) + ": " + what
                 : "[C] to continue: " + what + ", suspended " + local_date_time(battle.kept_at),
             Color::named("lightgreen")});
        lines.push_back({std::string("A new battle ([Enter] or [U]) abandons the ") +
                             (kept.interrupted ? "interrupted" : "suspended") + " one",
                         Color::named("yellow")});
    }
    // Why a kept battle could not be continued, and where it lies now.
    auto add_unreadable = [&lines](const std::string& called, const std::string& why, const std::string& set_aside_as) {
        // An empty reason means that there is nothing to report, so both calls below can be made
        // unconditionally.
        if (why.empty()) return;
        Color red = Color::named("red");
        // The file's new place is named only when there is one; the reason follows on a line of
        // its own in either case.
        lines.push_back({set_aside_as.empty()
                             ? "The " + called + " battle could not be continued:"
                             : "The " + called + " battle could not be continued (kept as " + set_aside_as + "):",
                         red});
        lines.push_back({why, red});
    };
    add_unreadable("suspended", kept.unreadable, kept.set_aside_as);
    add_unreadable("interrupted", kept.interrupted_unreadable, kept.interrupted_set_aside_as);
}

// Reads the counts from the scene, so it shows the player's choice only after the start screen has
// stored it there.
std::vector<ScreenLine> armed_lines(const Scene& scene) {
    Color red = Color::named("red");
    return {
        {program_name() + " in combat mode.", colors::white},
        {"Battlefield with " + std::to_string(scene.enemy_bases_count) + " enemy base(s) and " +
             std::to_string(scene.home_bases_count) + " own base(s) found.",
         colors::white},
        {"All systems armed.", red},
        {"Press [Enter] to take command, C to stop", red},
    };
}

}  // namespace

// Rounds to the nearest whole number and sends exact halves to the even neighbour: 2.5 becomes 2,
// 3.5 becomes 4.
double round_half_even(double value) {
    // floor() goes down for negative values too, so the fraction lies from 0 up to 1 for both
    // signs. For -2.5 lower is -3 and the fraction 0.5.
    double lower = std::floor(value);
    double fraction = value - lower;
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1;
    // Only an exact half gets here. fmod() keeps the sign of its first argument, so an odd
    // negative number gives -1; the comparison with 0 holds for both signs, and -2.5 becomes -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Turns seconds since the epoch into local time such as "2001-02-03 04:05", and into a fixed
// phrase when that fails.
std::string local_date_time(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[64];
    if (!::localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return "at an unknown time";
    // Reached only when both calls succeeded; after a strftime() that returned 0 the contents of
    // the buffer could not be relied on.
    return text;
}

ScreenLine get_personal_record_line(std::optional<double> highest_score) {
    // A record of exactly 0 counts as none. One of 0.4 is a record and shows as "0 sec".
    std::string record = (highest_score && *highest_score != 0) ? whole(*highest_score) + " sec" : "not set";
    return {"Your personal record in Ultra (1 own base, 30 enemy bases): " + record, Color::named("lightblue")};
}

// Builds the whole start screen from its arguments alone, so intro_screen() can call it again
// after each change of a count.
std::vector<ScreenLine> intro_lines(int enemy_bases, int own_bases, const std::optional<std::string>& update_url,
                                    std::optional<double> highest_score, bool on_steam, const KeptBattleNote& kept) {
    Color white = Color::named("white");
    Color yellow = Color::named("yellow");
    std::vector<ScreenLine> lines = {
        {program_name() + " initialized. Welcome, commander.", white},
        {"All systems ready, not armed.", yellow},
        {"", white},
        {"News from DEVs for version " + std::string(settings::version) + ":", white},
    };
    if (!on_steam)
        lines.push_back(
            {"- peace talks with sigorians were (again) freezed, as you probably noticed. It is up to us, "
             "again.",
             white});
    for (std::string_view item : settings::new_version_texts) {
        std::string text = trimmed(item);
        // Items that are blank after trimming are dropped, so that they leave no empty row.
        if (!text.empty()) lines.push_back({text, white});
    }
    if (on_steam) {
        lines.push_back(
            {"*** Web links: Press [H] for Steam homepage, [R] for reddit. Opens in default browser. "
             "Can be tracked by enemy ***",
             yellow});
    } else {
        lines.push_back({"- reduv izuviz. kick thz bastardz out to Sigoria, men", white});
        lines.push_back(
            {"*** Web links: Press [H] for homepage, [R] for reddit. Opens in default browser. Can be "
             "tracked by enemy ***",
             yellow});
    }
    // Shown under the same condition under which intro_screen() listens for [N].
    if (update_url)
        lines.push_back(
            {"!!! New version available !!! Press [N] to open download link in browser", Color::named("red")});
    lines.push_back({"", white});
    lines.push_back(get_personal_record_line(highest_score));
    lines.push_back({"", white});
    lines.push_back({"Battlefield parameters:", white});
    lines.push_back({"Enemy bases: " + std::to_string(enemy_bases) + "  [Up] or [Down] to change", white});
    lines.push_back({"Own bases: " + std::to_string(own_bases) + "     [PgUp] or [PgDown] to change", white});
    lines.push_back({"[Enter] to proceed or [U] to play Ultra", white});
    // The kept battle's lines come last, so the rows above them stay in place whether or not there
    // is one.
    add_kept_battle_lines(lines, kept);
    return lines;
}

// Returns proceed for a new battle, continued for the kept one, and left when the program is to
// end. Only proceed stores the base counts; the other results leave the scene as it was.
ScreenResult intro_screen(ScreenIO io, Game& game, Browser& browser, const std::optional<std::string>& update_url,
                          bool on_steam, const KeptBattleNote& kept) {
    Scene& scene = *game.scene;
    // Copies to try values on: the keys change these, and proceed() writes them back.
    int enemy = scene.enemy_bases_count;
    int own = scene.home_bases_count;
    // Captures by reference, so each call sees the counts as they are at that moment.
    auto build = [&] { return intro_lines(enemy, own, update_url, game.highest_score, on_steam, kept); };
    auto proceed = [&] {
        scene.enemy_bases_count = enemy;
        scene.home_bases_count = own;
        return ScreenResult::proceed;
    };
    // Following a link also ends the start screen, without storing the counts.
    auto open_and_leave = [&](std::string_view url) {
        browser.open(std::string(url));
        return ScreenResult::left;
    };
    // Built once and again only after a press of a count key, not on every pass.
    std::vector<ScreenLine> lines = build();
    Keyboard& kb = io.keyboard;
    // Each pass takes the keys as the events left them before it draws: the lockout then counts
    // from the moment the keys were looked at, and a slow picture cannot make a key let go in the
    // meantime count twice.
    while (true) {
        // A close request (the window's, a logout's) would start a new battle like Return, which
        // abandons a kept one: with a battle kept it leaves the program and keeps it.
        if (io.window.poll_quit()) return kept.battle ? ScreenResult::left : proceed();
        if (kb.pressed(keys::Return)) return proceed();
        // Without a kept battle [C] does nothing here.
        if (kept.battle && kb.pressed(keys::letter('c'))) return ScreenResult::continued;
        if (kb.pressed(keys::letter('u'))) {
            // Ultra replaces whatever counts were chosen, and proceed() stores these instead. They
            // must agree with the numbers in the text of get_personal_record_line().
            own = 1;
            enemy = 30;
            return proceed();
        }
        // The keys from here on form one chain, so a pass acts on one of them at most; with Up and
        // Down pressed together, Up wins.
        if (kb.pressed(keys::Up)) {
            // The scene file may hold up to 1000 bases, more than MAX_BASES. Such a count is shown
            // as it is: at 500, Up changes nothing and Down gives 499.
            if (enemy < MAX_BASES) ++enemy;
            lines = build();
        } else if (kb.pressed(keys::Down)) {
            if (enemy > MIN_BASES) --enemy;
            lines = build();
        } else if (kb.pressed(keys::PageUp)) {
            if (own < MAX_BASES) ++own;
            lines = build();
        } else if (kb.pressed(keys::PageDown)) {
            if (own > MIN_BASES) --own;
            lines = build();
        } else if (kb.pressed(keys::letter('h'))) {
            return open_and_leave(on_steam ? settings::STEAM_URL : settings::HOMEPAGE_URL);
        } else if (kb.pressed(keys::letter('r'))) {
            return open_and_leave(settings::REDDIT_URL);
        } else if (update_url && kb.pressed(keys::letter('n'))) {
            // The condition has already found update_url set, so it may be dereferenced.
            return open_and_leave(*update_url);
        }
        draw_lines(io.window, lines);
        io.clock.sleep(SCREEN_PASS_PAUSE);
    }
}

// Shows a growing row of dots for LOADING_SECONDS and takes no keys. A close request only cuts the
// wait short: the result is proceed either way.
ScreenResult loading_screen(ScreenIO io) {
    double start = io.clock.now();
    while (!io.window.poll_quit()) {
        double seconds = io.clock.now() - start;
        // Tested before drawing, which also bounds the number of dots.
        if (seconds > LOADING_SECONDS) break;
        // The dots follow the time passed, not the passes made, so a slow picture does not slow
        // them down. After 1 second there are 7; at the limit of 1.6 seconds 11.2 is cut to 11.
        auto dots = static_cast<std::size_t>(std::floor(LOADING_DOTS_PER_SECOND * seconds));
        draw_lines(io.window,
                   {{program_name() + " is searching for the battlefield" + std::string(dots, '.'), colors::white}});
        io.clock.sleep(SCREEN_PASS_PAUSE);
    }
    return ScreenResult::proceed;
}

// Waits for the player to take command. A close request has the same result as [Enter]; only [C]
// gives stopped.
ScreenResult loaded_screen(ScreenIO io, const Scene& scene) {
    // Built once before the loop, since nothing in the loop changes the scene.
    std::vector<ScreenLine> lines = armed_lines(scene);
    while (!io.window.poll_quit()) {
        draw_lines(io.window, lines);
        if (io.keyboard.pressed(keys::Return)) break;
        if (io.keyboard.pressed(keys::letter('c'))) return ScreenResult::stopped;
        io.clock.sleep(SCREEN_PASS_PAUSE);
    }
    return ScreenResult::proceed;
}

// Gathers the closing figures from the game and its scene; game.scene must still be there.
std::vector<ScreenLine> game_over_lines(const Game& game, bool on_steam) {
    const Scene& scene = *game.scene;
    Color white = Color::named("white");
    std::vector<ScreenLine> lines;
    // Present only when the game left a message; the rows below then move down by one.
    if (game.exit_message) lines.push_back({*game.exit_message, white});
    lines.push_back({"[ABORT] signal received.", white});
    lines.push_back({"Remaining budget: " + std::to_string(game.score), white});
    // A game with no duration counts as 0 seconds.
    lines.push_back({"Time on battlefield: " + whole(game.game_duration().value_or(0)) + " s", white});
    lines.push_back({"Own drones: " + std::to_string(scene.own_alive_rovers().size()), white});
    lines.push_back({"Enemy drones: " + std::to_string(scene.enemy_rovers().size()), white});
    lines.push_back({"Own bases survived: " + std::to_string(scene.get_home_bases_alive_count()), white});
    lines.push_back({"", white});
    lines.push_back(get_personal_record_line(game.highest_score));
    lines.push_back({"", white});
    add_closing_lines(lines, on_steam);
    return lines;
}

// [Enter] and a close request both end the screen, and there is no result to tell them apart.
void game_over_screen(ScreenIO io, const Game& game, bool on_steam) {
    std::vector<ScreenLine> lines = game_over_lines(game, on_steam);
    while (!io.window.poll_quit()) {
        draw_lines(io.window, lines);
        if (io.keyboard.pressed(keys::Return)) return;
        io.clock.sleep(SCREEN_PASS_PAUSE);
    }
}

// Tells one of three outcomes: the battle was kept, it was not but an earlier state of it still
// is, or it is over. It only words what the caller found out and writes no file itself.
std::vector<ScreenLine> suspended_lines(const Game& game, const std::filesystem::path& file, bool kept, bool on_steam,
                                        const NotKept& not_kept) {
    Color white = Color::named("white");
    const std::string seconds = whole(game.game_duration().value_or(0));
    std::vector<ScreenLine> lines;
    lines.push_back({"[SUSPEND] signal received.", white});
    if (kept) {
        lines.push_back({"Battle suspended after " + seconds + " s on battlefield and kept in", white});
        lines.push_back({file.string(), white});
        lines.push_back({"", white});
        lines.push_back(
            {"To continue it, start the game again and press [C] on the start screen.", Color::named("lightblue")});
    } else {
        Color red = Color::named("red");
        lines.push_back({"The battle could not be kept: cannot write", red});
        // The reason goes in brackets after the path and is left out, brackets included, when it
        // is empty.
        lines.push_back({file.string() + (not_kept.why.empty() ? "" : " (" + not_kept.why + ")"), red});
        lines.push_back({"", white});
        // With an earlier state still kept, the time shown is the one of that state, which is
        // where [C] picks the battle up, and not the time the battle had reached.
        if (not_kept.stays_at)
            lines.push_back({"It stays kept as it was at " + whole(*not_kept.stays_at) +
                                 " s on battlefield: press [C] on the start screen to continue it.",
                             Color::named("lightblue")});
        else
            lines.push_back({"It ended after " + seconds + " s on battlefield.", white});
    }
    lines.push_back({"", white});
    add_closing_lines(lines, on_steam);
    return lines;
}

// Takes the outcome as given and hands it to suspended_lines(); leaving by [Enter] or by a close
// request makes no difference to the caller.
void suspended_screen(ScreenIO io, const Game& game, const std::filesystem::path& file, bool kept, bool on_steam,
                      const NotKept& not_kept) {
    std::vector<ScreenLine> lines = suspended_lines(game, file, kept, on_steam, not_kept);
    while (!io.window.poll_quit()) {
        draw_lines(io.window, lines);
        if (io.keyboard.pressed(keys::Return)) return;
        io.clock.sleep(SCREEN_PASS_PAUSE);
    }
}
