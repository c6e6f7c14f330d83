#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

#include "game.h"
#include "replay/headless_window.h"
#include "replay/playback.h"
#include "replay/recording.h"
#include "support/fakes.h"
#include "support/scripted_screen.h"
#include "support/whole_run.h"
#include "ux/statusbar.h"

namespace fs = std::filesystem;

namespace {

// Start, arm, launch a swarm of Sprinters, select a drone and slow it, pause with F9 and go on,
// select the swarm, then quit from the menu and leave the end screen.
std::vector<TimedKeysWindow::Hold> short_game() {
    // Each entry is a time in seconds and the key held then. The tests lean on two of them: digit
    // 2 at 4.5 s launches the swarm and marks the frame that one test alters, and the two PauseAlt
    // presses leave paused frames between 6.5 s and 8.0 s.
    return {{0.5, keys::Return}, {2.5, keys::Return},      {4.0, keys::letter('p')}, {4.5, keys::digit(2)},
            {5.5, keys::F(3)},   {6.0, keys::Down},        {6.5, keys::PauseAlt},    {8.0, keys::PauseAlt},
            {8.5, keys::F(2)},   {9.0, keys::letter('q')}, {9.5, keys::Return},      {11.0, keys::Return}};
}

// Gives an empty list when the folder cannot be opened, because the iterator made with an error
// code then equals the end iterator. A test thus fails on its count of files and not on an
// exception.
std::vector<fs::path> replays_in(const fs::path& data_dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(replays_folder(data_dir), ec))
        if (entry.path().extension() == ".replay") files.push_back(entry.path());
    // Directory order is unspecified. The names begin with date and time, so sorting by path puts
    // the oldest replay first and the newest last, which the tests that use front() and back()
    // need.
    std::sort(files.begin(), files.end());
    return files;
}

// Plays the run and reads back the one replay it left.
void play_and_read(WholeRun& r, replay::Replay& rec) {
    // The ASSERT macros need a function that returns void, hence the out parameter. A failure here
    // leaves this function but not the test, so callers wrap the call in ASSERT_NO_FATAL_FAILURE;
    // otherwise they would go on with an empty replay.
    ASSERT_EQ(r.run(), 0);
    auto files = replays_in(r.dir.path() / ".velmora");
    ASSERT_EQ(files.size(), 1u);
    replay::ReadResult read = replay::read_file(files[0], BATTLE_RULES_VERSION);
    ASSERT_TRUE(read.replay) << read.error;
    rec = std::move(*read.replay);
}

// What one check answered: 0 when the replay reached its recorded end, 1 when it differed, ended
// early or could not be read.
struct Check {
    int status = 0;
    std::string out;
    std::string err;
};

// Builds a new clock, sound and loggers for each call, so nothing of the recorded run carries over
// and the result rests on the file alone.
Check check(const fs::path& file) {
    FakeClock clock;
    FakeSound sound;
    RecordingLogger game_log, scene_log;
    std::ostringstream out, err;
    int status = check_replay(file, {clock, sound, game_log, scene_log}, out, err);
    return {status, out.str(), err.str()};
}

// Writes a replay with the given frames and ending.
void write_replay(const fs::path& file, const replay::Replay& replay) {
    std::string error;
    auto writer = replay::Writer::create(file, replay.header, error);
    ASSERT_TRUE(writer) << error;
    for (const auto& frame : replay.frames) ASSERT_TRUE(writer->add_frame(frame));
    // Without an ending the writer goes away unfinished, and the file then reads as one cut short.
    if (replay.ending) {
        ASSERT_TRUE(writer->finish(*replay.ending));
    }
}

// Every file below `dir` with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // Keyed by relative path, so comparing two snapshots shows a file that was added, removed or
    // changed. Folders themselves are not noted.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = read_text_file(entry.path());
    return files;
}

}  // namespace

TEST(RecordedGame, EveryGameIsRecordedAndPlaysBackToTheSameEnd) {
    WholeRun r(short_game());
    ASSERT_EQ(r.run(), 0);
    const fs::path data = r.dir.path() / ".velmora";
    auto files = replays_in(data);
    ASSERT_EQ(files.size(), 1u);
    // Compares the length alone, 15 characters of date and time plus 7 of extension, so the test
    // does not depend on the moment the game started.
    EXPECT_EQ(files[0].filename().string().size(), std::string("20240131-154502.replay").size());

    replay::ReadResult read = replay::read_file(files[0], BATTLE_RULES_VERSION);
    ASSERT_TRUE(read.replay) << read.error;
    const replay::Replay& rec = *read.replay;
    EXPECT_EQ(rec.header.seed, 5u);
    EXPECT_EQ(rec.header.display_width, 1920);
    EXPECT_EQ(rec.header.display_height, 1080);
    EXPECT_EQ(rec.header.program_version, VELMORA_VERSION);
    ASSERT_TRUE(rec.ending);
    EXPECT_EQ(rec.ending->outcome, replay::Outcome::quit);
    EXPECT_EQ(rec.ending->frames, static_cast<long long>(rec.frames.size()));
    EXPECT_TRUE(std::any_of(rec.frames.begin(), rec.frames.end(), [](const auto& f) { return f.paused; }));
    EXPECT_TRUE(std::any_of(rec.frames.begin(), rec.frames.end(), [](const auto& f) {
        return std::find(f.keys.begin(), f.keys.end(), keys::digit(2)) != f.keys.end();
    }));

    // Taken after the game and before the check, so a difference afterwards can come from the
    // check alone.
    const auto before = snapshot(data);
    Check c = check(files[0]);
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_TRUE(c.out.starts_with("replay ok: " + std::to_string(rec.frames.size()) + " frames, quit, ")) << c.out;
    EXPECT_TRUE(c.out.ends_with(" frames per second\n")) << c.out;
    EXPECT_EQ(std::count(c.out.begin(), c.out.end(), '\n'), 1);
    EXPECT_EQ(snapshot(data), before) << "checking a replay touched the player's files";
}

TEST(RecordedGame, AGameThatPlaysDifferentlyIsFoundAtTheFirstHashAfterTheChange) {
    WholeRun r(short_game());
    replay::Replay rec;
    ASSERT_NO_FATAL_FAILURE(play_and_read(r, rec));

    // Without the key that launched the swarm the battle goes another way from that frame on.
    auto launch = std::find_if(rec.frames.begin(), rec.frames.end(), [](const auto& f) {
        return std::find(f.keys.begin(), f.keys.end(), keys::digit(2)) != f.keys.end();
    });
    ASSERT_NE(launch, rec.frames.end());
    launch->keys.clear();
    // Frames are counted from 1 in messages, while the iterator's distance counts from 0.
    const long long changed = launch - rec.frames.begin() + 1;
    // State hashes stand at every 25th frame, so a change shows at the next multiple of 25, or at
    // once if the changed frame is one itself: 101 gives 125 / 25 * 25 = 125, and 100 gives 124 /
    // 25 * 25 = 100.
    const long long first_hash = (changed + 24) / 25 * 25;
    const fs::path altered = r.dir.path() / "altered.replay";
    write_replay(altered, rec);

    Check c = check(altered);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out, "");
    // The newline belongs to the search: without it, frame 125 would also match a message about
    // frame 1250.
    EXPECT_NE(c.err.find("differs from the recorded game at frame " + std::to_string(first_hash) + "\n"),
              std::string::npos)
        << c.err;
}

TEST(RecordedGame, AReplayCutShortIsCheckedAsFarAsItGoes) {
    WholeRun r(short_game());
    replay::Replay rec;
    ASSERT_NO_FATAL_FAILURE(play_and_read(r, rec));
    rec.frames.resize(rec.frames.size() / 2);
    // The ending has to go along with the frames. If it stayed, the file would claim that the game
    // quit at the halfway frame, and the check would report a difference instead of a cut.
    rec.ending.reset();
    const fs::path cut = r.dir.path() / "cut.replay";
    write_replay(cut, rec);

    Check c = check(cut);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.err, "velmora: replay ends at frame " + std::to_string(rec.frames.size()) + " before the game's end\n");
}

TEST(RecordedGame, AnUnreadableReplayGivesOneLineAndStatusOne) {
    TempDir dir;
    write_text_file(dir.path() / "notes.replay", "shopping list");
    // One file does not exist and the other exists but holds no replay. Both must give the same
    // opening and a single line; the reason after the colon is left open.
    for (const fs::path& file : {dir.path() / "missing.replay", dir.path() / "notes.replay"}) {
        Check c = check(file);
        EXPECT_EQ(c.status, 1);
        EXPECT_TRUE(c.err.starts_with("velmora: cannot replay " + file.string() + ": ")) << c.err;
        EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << c.err;
        EXPECT_EQ(c.out, "");
    }
}

// The newest replays stay, and the Ultra record's replay stays while it is the record.
TEST(RecordedGame, TheNewestReplaysAndTheRecordsAreKept) {
    WholeRun r({{0.5, keys::letter('u')},
                {2.5, keys::Return},
                {4.0, keys::letter('q')},
                {4.5, keys::Return},
                {6.0, keys::Return}});
    const fs::path data = r.dir.path() / ".velmora";
    const fs::path folder = replays_folder(data);
    // Two-digit days keep the order of names equal to the order of dates, so day 1 is the oldest
    // and the first to go if nothing protects it.
    for (int day = 1; day <= 25; ++day) {
        char name[32];
        std::snprintf(name, sizeof name, "202001%02d-120000.replay", day);
        write_text_file(folder / name, "old");
    }
    set_record_replay(data, "20200101-120000.replay");
    write_text_file(folder / "notes.txt", "mine");

    ASSERT_EQ(r.run(), 0);

    auto files = replays_in(data);
    // The 25 old replays and the new one make 26. Days 7 to 25 and the new game are the 20 newest,
    // and day 1 stays on top of them as the record's replay, which makes 21; days 2 to 6 are
    // removed.
    ASSERT_EQ(files.size(), REPLAYS_KEPT + 1);
    // Day 1 survives this run even though the run itself takes the record away from it.
    EXPECT_EQ(files.front().filename(), "20200101-120000.replay") << "the old record's replay was removed";
    EXPECT_EQ(files[1].filename(), "20200107-120000.replay");
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    // This Ultra game set the record: its replay is now the one kept.
    EXPECT_EQ(record_replay(data), files.back().filename().string());
}

TEST(RecordedGame, ADiskThatFillsStopsTheRecordingWithOneWarningAndTheGamePlaysOn) {
    // A long game on a replays folder of 4 kB (one page), which holds about three minutes.
    WholeRun r({{0.5, keys::Return},
                {2.5, keys::Return},
                {300.0, keys::letter('q')},
                {300.5, keys::Return},
                {302.0, keys::Return}});
    const fs::path data = r.dir.path() / ".velmora";
    const fs::path folder = replays_folder(data);
    // The mount point has to exist before the mount; the program then finds the folder in place
    // and records into the small file system.
    fs::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4k,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here; needs root";
    // Unmounts on each way out, a failed ASSERT included. It is declared after `r` and so
    // destroyed before it, which frees the folder before the run's temporary directory goes.
    // MNT_DETACH lets the unmount succeed even if something there is still open.
    struct Unmount {
        fs::path where;
        ~Unmount() { ::umount2(where.c_str(), MNT_DETACH); }
    } unmount{folder};

    ASSERT_EQ(r.run(), 0);
    EXPECT_TRUE(r.game_log.contains("INFO:Quitting")) << "the game did not play on to the quit";
    // Counts drawings, not warnings: the text may be drawn in many frames, so any number above
    // zero will do here, whereas the log must hold the warning exactly once.
    int warnings = 0;
    for (const auto& op : r.window.canvas_.ops)
        if (op.kind == CanvasOp::text && op.str.starts_with("Recording stopped: ")) {
            EXPECT_EQ(op.color, Statusbar::WARNING_COLOR);
            ++warnings;
        }
    EXPECT_GT(warnings, 0) << "the status bar never said that recording stopped";
    EXPECT_EQ(std::count_if(r.game_log.records.begin(), r.game_log.records.end(),
                            [](const std::string& s) { return s.starts_with("WARNING:Recording stopped: "); }),
              1);
    auto files = replays_in(data);
    // What was written before the disk filled remains as a readable replay without an ending, so
    // the check plays it and reports where it ends.
    ASSERT_EQ(files.size(), 1u);
    Check c = check(files[0]);
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(c.err.starts_with("velmora: replay ends at frame ")) << c.err;
}

namespace {

// Launch sounds that take their time on the fake clock, which makes the first spawns, the last step
// of the set-up before the first frame, slow.
class SlowLaunchSound : public SoundPlayer {
public:
    explicit SlowLaunchSound(FakeClock& clock) : clock_(clock) {}
    void play(const std::string& filename) override {
        // Three launches at 0.5 s each give the 1.5 s that the test below expects. Other sounds
        // take no time.
        if (filename == "spawned_own.flac") clock_.advance(0.5);
    }

private:
    FakeClock& clock_;
};

}  // namespace

// However long the set-up before the first frame takes (here the first spawns, 1.5 s), the first
// frame steps the battle by one frame and the battle's time leaves the set-up out; the replay reads
// the same times and checks.
TEST(RecordedGame, TheFirstFrameStepsOneFrameHoweverLongTheSetUpTook) {
    WholeRun r(
        {{0.5, keys::Return}, {2.5, keys::Return}, {6.0, keys::letter('q')}, {6.5, keys::Return}, {8.0, keys::Return}});
    SlowLaunchSound sound(r.clock);
    Platform p{r.window, r.clock,    r.seed,      sound, r.browser,
               nullptr,  r.game_log, r.scene_log, r.out, r.dir.path() / ".velmora",
               false,    nullptr};
    ASSERT_EQ(run_program(p), 0);
    auto files = replays_in(r.dir.path() / ".velmora");
    ASSERT_EQ(files.size(), 1u);
    replay::ReadResult read = replay::read_file(files[0], BATTLE_RULES_VERSION);
    ASSERT_TRUE(read.replay) << read.error;
    const replay::Replay& rec = *read.replay;
    ASSERT_GE(rec.frames.size(), 2u);
    EXPECT_EQ(rec.frames[0].dt_ms, 40);
    EXPECT_GE(rec.frames[0].wall_time - rec.header.start_time, 1.5) << "the set-up took no time";

    Check c = check(files[0]);
    EXPECT_EQ(c.status, 0) << c.err;

    std::string error;
    auto reader = replay::Reader::open(files[0], BATTLE_RULES_VERSION, error);
    ASSERT_TRUE(reader) << error;
    HeadlessWindow window({rec.header.display_width, rec.header.display_height});
    FakeClock clock;
    FakeSound quiet;
    RecordingLogger game_log, scene_log;
    ReplayedBattle battle(*reader, window, {clock, quiet, game_log, scene_log});
    ASSERT_TRUE(battle.step(false));
    // The battle's time runs from its start, set-up included, as it did in the recorded run.
    EXPECT_NEAR(*battle.game().game_duration(), rec.frames[0].wall_time - rec.header.start_time, 1e-9);
}

namespace {

// The last text drawn that starts with `prefix`.
std::string last_text(const RecordingCanvas& canvas, const std::string& prefix) {
    // Goes through all operations and keeps the latest match, since a text may be drawn many times
    // with changing figures. The result is empty if nothing matches.
    std::string found;
    for (const auto& op : canvas.ops)
        if (op.kind == CanvasOp::text && op.str.starts_with(prefix)) found = op.str;
    return found;
}

}  // namespace

// An Ultra game that sets the record shows it on its end screen; so does its replay.
TEST(RecordedGame, TheReplaysEndScreenShowsTheGamesFigures) {
    WholeRun r({{0.5, keys::letter('u')},
                {2.5, keys::Return},
                {4.0, keys::letter('q')},
                {4.5, keys::Return},
                {6.0, keys::Return}});
    ASSERT_EQ(r.run(), 0);
    const std::string game_record = last_text(r.window.canvas_, "Your personal record");
    ASSERT_FALSE(game_record.empty());
    // The line must carry a figure set by this game; a "not set" line would make the comparison
    // with the replay prove nothing about the record.
    ASSERT_EQ(game_record.find("not set"), std::string::npos) << game_record;
    auto files = replays_in(r.dir.path() / ".velmora");
    ASSERT_EQ(files.size(), 1u);
    std::string error;
    auto reader = replay::Reader::open(files[0], BATTLE_RULES_VERSION, error);
    ASSERT_TRUE(reader) << error;

    // Played back until the end screen shows, which a close request then ends.
    ScriptedWindow window;
    // Asks to close as soon as the end screen's prompt is drawn. The flag is set nowhere else in
    // this test, so it also serves below as the sign that the playback got that far.
    window.before_pass = [&window](int) {
        if (window.canvas_.has_text("Press [Enter] to quit")) window.quit_requested = true;
    };
    FakeClock clock;
    FakeSound sound;
    RecordingLogger game_log, scene_log;
    std::ostringstream err;
    EXPECT_EQ(play_replay(files[0], *reader, window, {clock, sound, game_log, scene_log}, false, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(window.quit_requested) << "the replay did not reach its end screen";
    EXPECT_EQ(last_text(window.canvas_, "Your personal record"), game_record);
    EXPECT_EQ(last_text(window.canvas_, "Time on battlefield"), last_text(r.window.canvas_, "Time on battlefield"));
}
