#include "app.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <system_error>

#include "game_clock.h"
#include "io/json_file.h"
#include "random.h"
#include "replay/playback.h"
#include "replay/recording.h"
#include "snapshot/battle_walk.h"
#include "snapshot/crafted_snapshots.h"
#include "snapshot/snapshot.h"
#include "snapshot/state_stream.h"
#include "support/fakes.h"
#include "support/whole_run.h"
#include "ux/statusbar.h"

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

namespace {

// A small tmpfs mounted over a folder for the length of a test: the only way to get a real
// read-only or full file system, which needs root. Unmounted at the end.
class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& where, const std::string& size) : where_(where) {
        std::filesystem::create_directories(where);
        std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0)
            error_ = std::error_code(errno, std::generic_category()).message();
    }
    ~TmpfsMount() {
        if (error_.empty()) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool make_read_only() { return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::filesystem::path where_;
    std::string error_;
};

// Every file below `dir` with its content.
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (std::filesystem::is_regular_file(dir, ec)) {
        files[""] = read_text_file(dir);
        return files;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file())
            files[std::filesystem::relative(it->path(), dir).string()] = read_text_file(it->path());
    return files;
}

// The files an earlier run left: a zoom and a grid, three enemy bases, a drawn path, one class.
void write_old_files(const std::filesystem::path& dir) {
    write_text_file(dir / "game.json",
                    "{\n    \"grid_visible\": true,\n    \"highest_score\": 12.5,\n    \"pixels_per_meter\": 7.5\n}");
    write_text_file(dir / "scene.json",
                    "{\n    \"waypoints\": [],\n    \"enemy_bases_count\": 3,\n    \"home_bases_count\": 1\n}");
    write_text_file(dir / "map.json", "{\n    \"history\": true\n}");
    write_text_file(dir / "uniqid.txt", "1234");
    write_text_file(dir / "drones" / "Alice.json", "{\n    \"class_name\": \"Alice\",\n    \"max_damage\": 700\n}");
}

// Start, arm, launch a swarm of Sprinters from the spawn menu, then quit from the menu and leave
// the end screen: a run that would save every file.
std::vector<TimedKeysWindow::Hold> play_and_quit() {
    return {{0.5, keys::Return},      {2.5, keys::Return}, {4.0, keys::letter('p')}, {4.5, keys::digit(2)},
            {8.0, keys::letter('q')}, {8.5, keys::Return}, {10.0, keys::Return}};
}

// A run on a data directory that cannot be written: it plays to the end, says once on the console
// and on the status bar that nothing will be saved and why, keeps logging on the console, and
// leaves every old file as it was.
void expect_plays_without_saving(WholeRun& r, const std::string& why) {
    const std::filesystem::path data = r.dir.path() / ".velmora";
    const auto before = snapshot(data);

    EXPECT_EQ(r.run(), 0);

    EXPECT_EQ(snapshot(data), before) << "a file was written or changed";
    EXPECT_FALSE(r.logging_configured) << "no log file on a directory that cannot be written";
    std::vector<std::string> warnings;
    for (const auto& record : r.game_log.records)
        if (record.starts_with("WARNING:")) warnings.push_back(record);
    for (const auto& record : r.scene_log.records)
        if (record.starts_with("WARNING:")) warnings.push_back(record);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    const std::string text = "Nothing will be saved: cannot write to " + data.string() + " (" + why + ")";
    EXPECT_EQ(warnings[0], "WARNING:" + text);
    const CanvasOp* line = r.window.canvas_.find_text(text);
    ASSERT_NE(line, nullptr) << "the status bar does not show the warning";
    EXPECT_EQ(line->color, Statusbar::WARNING_COLOR);
    // The battle was played: the first swarm and the player's launch.
    EXPECT_GE(std::count(r.sound.played.begin(), r.sound.played.end(), "spawned_own.flac"), 6);
    EXPECT_TRUE(r.game_log.contains("INFO:Quitting"));
}

}  // namespace

TEST(UnwritableDataDir, AReadOnlyFileSystemPlaysWithoutSaving) {
    WholeRun r(play_and_quit());
    const std::filesystem::path data = r.dir.path() / ".velmora";
    TmpfsMount mount(data, "1m");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.error() << "); needs root";
    write_old_files(data);
    ASSERT_TRUE(mount.make_read_only());
    expect_plays_without_saving(r, "Read-only file system");
    // What the old files said was still read.
    EXPECT_NE(r.file("scene.json").find("\"enemy_bases_count\": 3"), std::string::npos);
}

TEST(UnwritableDataDir, AFullDiskPlaysWithoutSaving) {
    WholeRun r(play_and_quit());
    const std::filesystem::path data = r.dir.path() / ".velmora";
    TmpfsMount mount(data, "64k");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.error() << "); needs root";
    write_old_files(data);
    {
        // Fill every block that is left.
        std::ofstream filler(data / "filler", std::ios::binary);
        std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()).flush(); ++i) {
        }
    }
    expect_plays_without_saving(r, "No space left on device");
}

TEST(UnwritableDataDir, AFileInThePlaceOfTheDirectoryPlaysWithoutSaving) {
    WholeRun r(play_and_quit());
    const std::filesystem::path data = r.dir.path() / ".velmora";
    write_text_file(data, "not a directory");
    expect_plays_without_saving(r, "Not a directory");
    EXPECT_EQ(read_text_file(data), "not a directory");
}

TEST(UnwritableDataDir, AFolderWithoutWritePermissionIsFoundAndNamed) {
    // Root may write anywhere: the check runs in a child process as the user "nobody", in a folder
    // that root owns and others may only read.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to another user";
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        DataDirStatus status = prepare_data_dir(dir.path() / ".velmora");
        ::_exit(!status.writable && status.reason == "Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot switch to the user nobody here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the folder was taken as writable, or the reason was not \"Permission denied\"";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".velmora"));
}

TEST(UnwritableDataDir, AWritableDirectoryIsCreatedAndTheProbeLeavesNothing) {
    TempDir dir;
    DataDirStatus status = prepare_data_dir(dir.path() / "home" / ".velmora");
    EXPECT_TRUE(status.writable) << status.reason;
    EXPECT_TRUE(status.reason.empty());
    ASSERT_TRUE(std::filesystem::is_directory(dir.path() / "home" / ".velmora"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "home" / ".velmora"));
}

// ---- Suspending and continuing ----

namespace {

namespace fs = std::filesystem;

// A run on the data folder another run left.
void copy_data(WholeRun& from, WholeRun& to) {
    fs::copy(from.dir.path() / ".velmora", to.dir.path() / ".velmora", fs::copy_options::recursive);
}

// The seconds a log record "INFO:<prefix><seconds> s on the battlefield..." tells, or -1.
double logged_seconds(const RecordingLogger& log, const std::string& prefix) {
    for (const auto& record : log.records)
        if (record.starts_with("INFO:" + prefix)) return std::stod(record.substr(5 + prefix.size()));
    return -1;
}

std::optional<double> record_of(WholeRun& r) {
    auto j = OrderedJson::parse(r.file("game.json"));
    if (j["highest_score"].is_null()) return std::nullopt;
    return j["highest_score"].get<double>();
}

// The first text drawn that starts so, or none.
std::optional<CanvasOp> text_starting(WholeRun& r, std::string_view start) {
    for (const CanvasOp& op : r.window.canvas_.ops)
        if (op.kind == CanvasOp::text && op.str.starts_with(start)) return op;
    return std::nullopt;
}

// The line of the start screen that offers the kept battle, or none.
std::optional<CanvasOp> continue_line(WholeRun& r) { return text_starting(r, "[C] to continue"); }

// U on the start screen, Return on the armed screen, two seconds of battle, then Q and S, and Return
// on the closing screen.
std::vector<TimedKeysWindow::Hold> ultra_then_suspend() {
    return {{0.5, keys::letter('u')},
            {2.5, keys::Return},
            {4.0, keys::letter('q')},
            {4.5, keys::letter('s')},
            {6.0, keys::Return}};
}

// C on the start screen, Return on the armed screen, two seconds of battle, then Q and `last` (S
// suspends again, Return quits), and Return on the screen that follows.
std::vector<TimedKeysWindow::Hold> continue_then(Key last) {
    return {{0.5, keys::letter('c')}, {2.5, keys::Return}, {4.0, keys::letter('q')}, {4.5, last}, {6.0, keys::Return}};
}

const fs::path kept_file{"suspended.snapshot"};

}  // namespace

// An Ultra battle suspended, continued, suspended again, continued and quit: each part goes on
// from the time on the battlefield where the last stood, the record is untouched until the battle
// is over and is then its whole time, and nothing is left to continue.
TEST(Suspend, ABattleGoesOnAcrossRunsAndCountsForTheRecordOnceItIsOver) {
    WholeRun first(ultra_then_suspend());
    EXPECT_EQ(first.run(), 0);
    const fs::path data = first.dir.path() / ".velmora";
    ASSERT_TRUE(fs::exists(data / kept_file));
    EXPECT_TRUE(first.window.canvas_.has_text("[SUSPEND] signal received."));
    EXPECT_TRUE(first.window.canvas_.has_text((data / kept_file).string()));
    EXPECT_FALSE(first.window.canvas_.has_text("[ABORT] signal received."));
    EXPECT_EQ(record_of(first), std::nullopt) << "a suspended battle is not over";
    const double kept_at = logged_seconds(first.game_log, "Battle suspended at ");
    EXPECT_GT(kept_at, 1.5);
    EXPECT_LT(kept_at, 2.5);
    // The player's files are saved as on any quit.
    EXPECT_NE(first.file("scene.json").find("\"enemy_bases_count\": 30"), std::string::npos);

    WholeRun second(continue_then(keys::letter('s')));
    copy_data(first, second);
    EXPECT_EQ(second.run(), 0);
    const std::optional<CanvasOp> offer = continue_line(second);
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->str.rfind("[C] to continue: Ultra, 2 s on battlefield, suspended 2", 0), 0u) << offer->str;
    EXPECT_TRUE(second.window.canvas_.has_text("A new battle ([Enter] or [U]) abandons the suspended one"));
    EXPECT_EQ(logged_seconds(second.game_log, "Battle continued at "), kept_at);
    const double kept_again = logged_seconds(second.game_log, "Battle suspended at ");
    EXPECT_NEAR(kept_again - kept_at, 2.0, 0.3) << "the time away is not time on the battlefield";
    EXPECT_EQ(record_of(second), std::nullopt);
    EXPECT_TRUE(fs::exists(second.dir.path() / ".velmora" / kept_file)) << "kept anew";
    EXPECT_FALSE(fs::exists(second.dir.path() / ".velmora" / "suspended.continued.snapshot"));

    WholeRun third(continue_then(keys::Return));
    copy_data(second, third);
    EXPECT_EQ(third.run(), 0);
    EXPECT_EQ(logged_seconds(third.game_log, "Battle continued at "), kept_again);
    const double ended = logged_seconds(third.game_log, "Battle ended after ");
    EXPECT_NEAR(ended - kept_again, 2.0, 0.3);
    ASSERT_TRUE(record_of(third).has_value());
    EXPECT_NEAR(*record_of(third), ended, 0.001) << "the whole battle's time, counted once";
    EXPECT_TRUE(third.window.canvas_.has_text("[ABORT] signal received."));
    const fs::path third_data = third.dir.path() / ".velmora";
    EXPECT_FALSE(fs::exists(third_data / kept_file));
    EXPECT_FALSE(fs::exists(third_data / "suspended.continued.snapshot"));

    WholeRun fourth({{0.5, keys::letter('c')}, {1.0, keys::letter('h')}});
    copy_data(third, fourth);
    EXPECT_EQ(fourth.run(), 0);
    EXPECT_FALSE(continue_line(fourth).has_value()) << "a battle is continued once";
    EXPECT_EQ(fourth.browser.opened.size(), 1u) << "C did nothing";
}

// A new battle abandons the kept one once it starts (not when the player stops on the armed
// screen): the kept Ultra battle counts for the record with its time, then it is gone.
TEST(Suspend, ANewBattleAbandonsTheKeptOneAndAnUltraOneCountsForTheRecord) {
    WholeRun first(ultra_then_suspend());
    EXPECT_EQ(first.run(), 0);
    const double kept_at = logged_seconds(first.game_log, "Battle suspended at ");

    WholeRun stopped({{0.5, keys::Down}, {1.0, keys::Return}, {3.0, keys::letter('c')}});
    copy_data(first, stopped);
    EXPECT_EQ(stopped.run(), 0);
    EXPECT_TRUE(fs::exists(stopped.dir.path() / ".velmora" / kept_file)) << "no battle started";
    EXPECT_EQ(record_of(stopped), std::nullopt);

    // Down: 29 enemy bases, no Ultra battle of its own.
    WholeRun abandoning({{0.5, keys::Down},
                         {1.0, keys::Return},
                         {3.0, keys::Return},
                         {4.5, keys::letter('q')},
                         {5.0, keys::Return},
                         {6.5, keys::Return}});
    copy_data(first, abandoning);
    EXPECT_EQ(abandoning.run(), 0);
    EXPECT_TRUE(abandoning.window.canvas_.has_text("A new battle ([Enter] or [U]) abandons the suspended one"));
    EXPECT_TRUE(abandoning.game_log.contains("INFO:The suspended battle was abandoned: a new personal record"));
    EXPECT_FALSE(fs::exists(abandoning.dir.path() / ".velmora" / kept_file));
    ASSERT_TRUE(record_of(abandoning).has_value());
    EXPECT_NEAR(*record_of(abandoning), kept_at, 0.001);
    EXPECT_NE(abandoning.file("scene.json").find("\"enemy_bases_count\": 29"), std::string::npos);
}

// A kept battle that cannot be read is set aside before the start screen, which says so and why,
// once; the game plays on as if none were kept.
TEST(Suspend, AnUnreadableKeptBattleIsSetAsideAndTheStartScreenSaysWhy) {
    WholeRun r({{0.5, keys::letter('c')}, {1.0, keys::letter('h')}});
    const fs::path data = r.dir.path() / ".velmora";
    write_text_file(data / kept_file, "VMSNAPSH\2\0");
    write_text_file(data / "suspended.unreadable.snapshot", "an earlier one");
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.window.canvas_.has_text(
        "The suspended battle could not be continued (kept as suspended.unreadable.2.snapshot):"));
    const CanvasOp* why = r.window.canvas_.find_text("the snapshot is cut short");
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->color, Color::named("red"));
    EXPECT_FALSE(continue_line(r).has_value());
    EXPECT_EQ(read_text_file(data / "suspended.unreadable.2.snapshot"), "VMSNAPSH\2\0");
    EXPECT_EQ(read_text_file(data / "suspended.unreadable.snapshot"), "an earlier one");
    EXPECT_FALSE(fs::exists(data / kept_file));
    EXPECT_TRUE(r.game_log.contains("WARNING:The suspended battle cannot be continued: the snapshot is cut short"));

    WholeRun next({{0.5, keys::letter('h')}});
    copy_data(r, next);
    EXPECT_EQ(next.run(), 0);
    EXPECT_FALSE(next.window.canvas_.has_text("the snapshot is cut short")) << "said once";
}

// A kept battle that reads but cannot be restored: C brings the start screen back, made anew, with
// the reason, the file set aside; a new battle then plays as usual.
TEST(Suspend, AKeptBattleThatCannotBeRestoredIsSetAsideAndANewBattlePlays) {
    WholeRun r({{0.5, keys::letter('c')},
                {1.5, keys::Return},
                {3.5, keys::Return},
                {5.0, keys::letter('q')},
                {5.5, keys::Return},
                {7.0, keys::Return}});
    const fs::path data = r.dir.path() / ".velmora";
    const std::string bytes = snapshot::pack(state_head(42), snapshot::Summary{true, 30, 1, 42, 1797000000, "", 0});
    write_text_file(data / kept_file, bytes);
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(continue_line(r).has_value()) << "it reads, so it was offered";
    EXPECT_TRUE(r.window.canvas_.has_text(
        "The suspended battle could not be continued (kept as suspended.unreadable.snapshot):"));
    const std::optional<CanvasOp> why = text_starting(r, "corrupted state: ");
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->color, Color::named("red"));
    EXPECT_EQ(read_text_file(data / "suspended.unreadable.snapshot"), bytes);
    EXPECT_FALSE(fs::exists(data / kept_file));
    EXPECT_TRUE(r.game_log.contains("INFO:Battle ended after "));
    EXPECT_TRUE(r.window.canvas_.has_text("[ABORT] signal received."));
    EXPECT_EQ(record_of(r), std::nullopt) << "nothing abandoned: it could not be continued";
}

// Where nothing can be written, suspending ends the battle all the same and says it could not be
// kept; nothing is written.
TEST(Suspend, WhereNothingCanBeWrittenTheClosingScreenSaysTheBattleWasNotKept) {
    WholeRun r(ultra_then_suspend());
    const fs::path data = r.dir.path() / ".velmora";
    write_text_file(data, "not a directory");
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.window.canvas_.has_text("The battle could not be kept: cannot write"));
    EXPECT_FALSE(r.window.canvas_.has_text("To continue it, start the game again and press [C] on the start screen."));
    EXPECT_EQ(read_text_file(data), "not a directory");
}

// The replay of a battle that was suspended ends with the suspend; the continued battle is recorded
// as a replay of its own, which starts from the snapshot its header carries. Both play as recorded.
TEST(Suspend, TheReplaysOfASuspendedBattleAndOfItsContinuationPlayAsRecorded) {
    WholeRun first(ultra_then_suspend());
    EXPECT_EQ(first.run(), 0);
    WholeRun second(continue_then(keys::Return));
    copy_data(first, second);
    EXPECT_EQ(second.run(), 0);
    std::vector<fs::path> replays;
    for (const auto& entry : fs::directory_iterator(second.dir.path() / ".velmora" / "replays"))
        if (entry.path().extension() == ".replay") replays.push_back(entry.path());
    ASSERT_EQ(replays.size(), 2u);
    int continued = 0;
    for (const fs::path& replay : replays) {
        SCOPED_TRACE(replay.filename().string());
        const replay::ReadResult read = replay::read_file(replay, BATTLE_RULES_VERSION);
        ASSERT_TRUE(read.replay) << read.error;
        if (!read.replay->header.snapshot.empty()) ++continued;
        FakeClock clock;
        FakeSound sound;
        RecordingLogger game_log, scene_log;
        std::ostringstream out, err;
        EXPECT_EQ(check_replay(replay, {clock, sound, game_log, scene_log}, out, err), 0) << err.str();
        EXPECT_EQ(out.str().rfind("replay ok: ", 0), 0u) << out.str();
    }
    EXPECT_EQ(continued, 1);
}
