// Jumping around in a replay: after a jump forward, back, past the end or to the start, the battle is
// the one that playing straight to that frame gives (its state and its picture), it goes on to the
// recorded end from there, the snapshots held stay within their bound, the replay's length is known
// before it plays, and the keys of --replay jump and say where the playback stands.

#include "replay/replay_seek.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>

#include "game.h"
#include "game_loop.h"
#include "replay/headless_window.h"
#include "replay/recording.h"
#include "replay/replay_input.h"
#include "replay/state_hash.h"
#include "snapshot/snapshot.h"
#include "support/fakes.h"
#include "support/recorded_games.h"
#include "support/scripted_screen.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<replay::Reader> open(const fs::path& file) {
    std::string error;
    auto reader = replay::Reader::open(file, BATTLE_RULES_VERSION, error);
    EXPECT_TRUE(reader) << error;
    return reader;
}

// Every drawing operation, written out in full.
std::string picture(const RecordingSurface& surface) {
    std::ostringstream out;
    out << std::setprecision(17);
    const auto color = [&out](Color c) { out << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a); };
    for (const CanvasOp& op : surface.ops) {
        out << op.kind << ' ';
        color(op.color);
        out << ' ' << op.a.x << ' ' << op.a.y << ' ' << op.b.x << ' ' << op.b.y << ' ' << op.radius << ' ' << op.width
            << ' ' << op.box.x << ' ' << op.box.y << ' ' << op.box.w << ' ' << op.box.h << ' ' << op.corner_radius
            << ' ' << op.str << ' ' << op.font << ' ';
        if (op.background) color(*op.background);
        out << ' ' << op.angle << " [";
        RecordingSurface image;
        image.ops = op.image;
        out << picture(image) << "]\n";
    }
    return out.str();
}

// The services of a replayed battle, silent and unlogged.
struct Quiet {
    FakeClock clock;
    FakeSound sound;
    RecordingLogger game_log, scene_log;
    ReplayedBattle::Services services() { return {clock, sound, game_log, scene_log}; }
};

// A recorded game played straight through: the battle's time and state hash after each frame
// (index 0: before the first).
struct Straight {
    std::vector<double> seconds;
    std::vector<std::uint64_t> hashes;
};

Straight play_straight(const fs::path& file) {
    Straight straight;
    auto reader = open(file);
    Quiet quiet;
    HeadlessWindow window({reader->header().display_width, reader->header().display_height});
    ReplayedBattle battle(*reader, window, quiet.services());
    do {
        straight.seconds.push_back(battle.game().game_duration().value_or(0));
        straight.hashes.push_back(battle_state_hash(battle.game()));
    } while (battle.step(false));
    EXPECT_TRUE(battle.end(file.string()).as_recorded) << battle.end(file.string()).message;
    return straight;
}

// The picture of the battle played straight to `frame`, drawn once for each file and frame.
std::string straight_picture(const fs::path& file, long long frame) {
    static std::map<std::pair<std::string, long long>, std::string> drawn;
    const auto key = std::make_pair(file.string(), frame);
    if (const auto it = drawn.find(key); it != drawn.end()) return it->second;
    auto reader = open(file);
    Quiet quiet;
    FakeWindow window(reader->header().display_width, reader->header().display_height);
    ReplayedBattle battle(*reader, window, quiet.services());
    for (long long k = 0; k < frame; ++k) EXPECT_TRUE(battle.step(false));
    window.canvas_.clear();
    battle.loop().redraw();
    return drawn[key] = picture(window.canvas_);
}

// A jump: by so many seconds, or to the start.
struct Jump {
    enum { by, start } kind;
    double seconds = 0;
};

void expect_within_bounds(ReplaySeeker& seeker, const ReplaySeeker::Options& options) {
    // The bytes are bounded once the snapshots are packed.
    seeker.wait_for_packing();
    EXPECT_LE(seeker.snapshots_held(), options.most_snapshots);
    // A single snapshot bigger than the bound is kept: one is better than none.
    if (seeker.snapshots_held() > 1) {
        EXPECT_LE(seeker.snapshot_bytes(), options.most_bytes);
    }
}

// Plays the game from its start with jumps in between: after each, the battle stands at the first
// frame at or past the time asked for (no further than the frame before the game's ending), with the
// state and the picture of the battle played straight there; from the last, it plays on to the
// recorded end.
void check_jumps(const fs::path& file, ReplaySeeker::Options options, const std::vector<Jump>& jumps) {
    SCOPED_TRACE(file.filename().string() + ", a snapshot every " + std::to_string(options.snapshot_every) +
                 " s, at most " + std::to_string(options.most_snapshots) + " in " + std::to_string(options.most_bytes) +
                 " bytes" + (options.pack ? ", packed" : ", as taken"));
    const Straight straight = play_straight(file);
    const long long frames = static_cast<long long>(straight.seconds.size()) - 1;
    ASSERT_GT(frames, 100);

    auto reader = open(file);
    Quiet quiet;
    FakeWindow window(reader->header().display_width, reader->header().display_height);
    ReplaySeeker seeker(*reader, window, quiet.services(), options);
    EXPECT_EQ(seeker.length().frames, frames);
    EXPECT_TRUE(seeker.length().ends_with_game);
    EXPECT_EQ(seeker.length().seconds, straight.seconds.back());
    int backwards = 0;
    for (std::size_t j = 0; j < jumps.size(); ++j) {
        const Jump& jump = jumps[j];
        SCOPED_TRACE("jump " + std::to_string(j) + " from frame " + std::to_string(seeker.frame()));
        // A few frames played between two jumps.
        for (int k = 0; k < 7 && seeker.frame() < frames - 1; ++k) ASSERT_TRUE(seeker.step(false));
        const long long from = seeker.frame();
        long long expected = 0;
        ReplaySeeker::Landed landed;
        bool end = false;
        if (jump.kind == Jump::start) {
            landed = seeker.jump_to_start();
        } else {
            const double target = straight.seconds[static_cast<std::size_t>(from)] + jump.seconds;
            landed = seeker.jump_by(jump.seconds);
            while (expected < frames - 1 && straight.seconds[static_cast<std::size_t>(expected)] < target) ++expected;
            end = straight.seconds[static_cast<std::size_t>(expected)] < target;
        }
        ASSERT_EQ(landed, end ? ReplaySeeker::Landed::end : ReplaySeeker::Landed::target) << seeker.error();
        ASSERT_EQ(seeker.frame(), expected);
        if (expected < from) ++backwards;
        const auto at = static_cast<std::size_t>(expected);
        EXPECT_EQ(seeker.seconds(), straight.seconds[at]);
        ASSERT_EQ(battle_state_hash(seeker.battle().game()), straight.hashes[at]) << "at frame " << expected;
        EXPECT_FALSE(seeker.battle().input().first_difference());
        expect_within_bounds(seeker, options);
        window.canvas_.clear();
        seeker.battle().loop().redraw();
        ASSERT_EQ(picture(window.canvas_), straight_picture(file, expected)) << "at frame " << expected;
    }
    EXPECT_GE(backwards, 3);
    std::size_t most_held = 0;
    while (seeker.step(false)) {
        expect_within_bounds(seeker, options);
        most_held = std::max(most_held, seeker.snapshots_held());
    }
    EXPECT_GE(most_held, 2u) << "no snapshot to jump back to";
    seeker.wait_for_packing();
    if (options.most_bytes < ReplaySeeker::Options{}.most_bytes) {
        // The bytes thinned them out: fewer than half the marks the battle passed are held.
        const double marks = seeker.length().seconds / options.snapshot_every;
        EXPECT_LT(static_cast<double>(seeker.snapshots_held()), marks / 2);
    }
    const PlaybackEnd end = seeker.battle().end(file.string());
    EXPECT_TRUE(end.as_recorded) << end.message;
    EXPECT_EQ(seeker.frame(), frames);
}

}  // namespace

TEST(ReplaySeek, BattleTimeIsShownInMinutesUnderAnHourAndInHoursFromThere) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},       {-3, "0:00"},      {0.99, "0:00"},     {59.999, "0:59"},    {760, "12:40"},
        {3599.9, "59:59"}, {3600, "1:00:00"}, {10935, "3:02:15"}, {36000, "10:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(battle_time_text(c.seconds), c.text) << c.seconds;
}

// Jumps in every recorded game, with snapshots close together and with few of them thinned out (by
// their number, and by their bytes, packed or as taken): the battle after each jump is the one
// played straight, and it plays on to the recorded end.
TEST(ReplaySeek, AfterEveryJumpTheBattleIsTheOnePlayedStraightThere) {
    const std::vector<Jump> jumps{
        {Jump::by, 4},   {Jump::by, 3},    {Jump::by, -2},   {Jump::by, -5}, {Jump::by, 6},   {Jump::by, 1000},
        {Jump::by, -3},  {Jump::by, -1},   {Jump::start, 0}, {Jump::by, 2},  {Jump::by, 0.5}, {Jump::by, -1000},
        {Jump::by, 8.5}, {Jump::start, 0}, {Jump::by, 1000}, {Jump::by, 5},  {Jump::by, -7},
    };
    const std::vector<fs::path> games = recorded_games();
    ASSERT_GE(games.size(), 3u);
    for (const fs::path& game : games) {
        check_jumps(game, {1.5, 48}, jumps);
        check_jumps(game, {0.5, 3}, jumps);
        check_jumps(game, {0.5, 1000, 200'000}, jumps);
        check_jumps(game, {0.5, 1000, 400'000, false}, jumps);
    }
}

// A jump plays its frames without a sound: the sounds of the battle jumped over are not heard at once.
TEST(ReplaySeek, AJumpIsSilent) {
    const fs::path file = fs::path(VELMORA_SOURCE_DIR) / "tests/replay/games/ultra_minute.replay";
    auto reader = open(file);
    Quiet quiet;
    HeadlessWindow window({reader->header().display_width, reader->header().display_height});
    ReplaySeeker seeker(*reader, window, quiet.services());
    // The set-up's sounds.
    const std::size_t before = quiet.sound.played.size();
    ASSERT_EQ(seeker.jump_by(1000), ReplaySeeker::Landed::end);
    EXPECT_EQ(quiet.sound.played.size(), before);
    ASSERT_EQ(seeker.jump_to_start(), ReplaySeeker::Landed::target);
    EXPECT_EQ(quiet.sound.played.size(), before);
    while (seeker.step(false)) {
    }
    EXPECT_GT(quiet.sound.played.size(), before) << "the battle played straight makes no sound";
}

namespace {

// What --replay showed: its replay's lines (each change once), and whether the end screen came.
struct Viewed {
    int status = -1;
    std::string err;
    std::vector<std::string> lines;
    bool end_screen = false;
};

// Plays the replay in a window whose keys are pressed, each for one pass, at the passes given.
Viewed view(const fs::path& file, const std::vector<std::pair<int, Key>>& presses) {
    Viewed viewed;
    auto reader = open(file);
    Quiet quiet;
    ScriptedWindow window;
    window.before_pass = [&](int pass) {
        for (const std::string& text : window.canvas_.texts()) {
            if (text.starts_with("REPLAY ") && (viewed.lines.empty() || viewed.lines.back() != text))
                viewed.lines.push_back(text);
            viewed.end_screen = viewed.end_screen || text == "Press [Enter] to quit";
        }
        // What the next pass draws, alone.
        window.canvas_.clear();
        window.keys_.release_all();
        for (const auto& [at, key] : presses)
            if (at == pass) window.keys_.press(key);
        if (viewed.end_screen) window.quit_requested = true;
    };
    std::ostringstream err;
    viewed.status = play_replay(file, *reader, window, quiet.services(), false, err);
    viewed.err = err.str();
    return viewed;
}

}  // namespace

// --replay: Right jumps 30 s forward, Left 30 s back, Home to the start; a jump past the end pauses
// at the frame before the game's ending, and from there the game ends as recorded. The line tells
// the battle's time against the replay's length all along.
TEST(ReplaySeek, TheReplaysKeysJumpAndItsLineSaysWhere) {
    const fs::path file = fs::path(VELMORA_SOURCE_DIR) / "tests/replay/games/ultra_minute.replay";
    const Viewed viewed = view(file, {{30, keys::Right},
                                      {60, keys::Left},
                                      {90, keys::Right},
                                      {120, keys::Home},
                                      {150, keys::Right},
                                      {180, keys::Right},
                                      {210, keys::Right},
                                      {240, keys::PauseAlt}});
    EXPECT_EQ(viewed.status, 0) << viewed.err;
    EXPECT_TRUE(viewed.end_screen);
    ASSERT_FALSE(viewed.lines.empty());
    EXPECT_EQ(viewed.lines.front(),
              "REPLAY 0:00 / 1:00 at 1x  \u2190\u2192: 30 s  HOME: start  "
              "1 2 4 8: speed  PAUSE/F9: pause  ESC: end");
    // Where the line said the playback stood, as it changed (the clock is the test's, so the same
    // every time): 30 s on, a second played, 30 s back, on, the start, on twice to the frame before the
    // end, paused there (a third jump stays), and the last frame played.
    std::vector<std::string> positions;
    const std::string prefix = "REPLAY ";
    for (const std::string& line : viewed.lines) {
        ASSERT_TRUE(line.starts_with(prefix)) << line;
        const std::size_t at = line.find(" at 1x");
        ASSERT_NE(at, std::string::npos) << line;
        positions.push_back(line.substr(prefix.size(), at - prefix.size()) +
                            (line.find(", paused", at) == at + 6 ? " paused" : ""));
    }
    EXPECT_EQ(positions, (std::vector<std::string>{"0:00 / 1:00", "0:30 / 1:00", "0:31 / 1:00", "0:01 / 1:00",
                                                   "0:31 / 1:00", "0:32 / 1:00", "0:00 / 1:00", "0:30 / 1:00",
                                                   "0:31 / 1:00", "0:59 / 1:00 paused", "0:59 / 1:00"}));
}

// A playback that stopped (here a file cut short, jumped to its end and played on) jumps back from
// there with Left or Home and plays again; Escape then ends it as any playback (0).
TEST(ReplaySeek, AStoppedPlaybackJumpsBack) {
    const fs::path game = fs::path(VELMORA_SOURCE_DIR) / "tests/replay/games/ultra_minute.replay";
    replay::ReadResult read = replay::read_file(game, BATTLE_RULES_VERSION);
    ASSERT_TRUE(read.replay) << read.error;
    TempDir dir;
    const fs::path cut = dir.path() / "cut.replay";
    {
        std::string error;
        auto writer = replay::Writer::create(cut, read.replay->header, error);
        ASSERT_TRUE(writer) << error;
        for (std::size_t k = 0; k + 500 < read.replay->frames.size(); ++k)
            ASSERT_TRUE(writer->add_frame(read.replay->frames[k]));
    }
    const long long frames = static_cast<long long>(read.replay->frames.size()) - 500;
    const Viewed viewed = view(cut, {{30, keys::Right},
                                     {60, keys::Right},
                                     {90, keys::PauseAlt},
                                     {120, keys::Left},
                                     {150, keys::Home},
                                     {180, keys::Escape}});
    EXPECT_EQ(viewed.status, 0) << viewed.err;
    EXPECT_EQ(viewed.err, "velmora: replay ends at frame " + std::to_string(frames) + " before the game's end\n");
    const std::string stopped = ": the file ends at frame " + std::to_string(frames) +
                                " before the game's end  \u2190: 30 s back  HOME: start  ESC: end";
    std::vector<std::string> shown;
    for (const std::string& line : viewed.lines) {
        if (line.ends_with(stopped))
            shown.push_back(line.substr(0, line.size() - stopped.size()) + " stopped");
        else
            shown.push_back(line.substr(0, line.find(" at 1x")));
    }
    // 30 s on, then to the file's last frame (which pauses), played on into the stop; 30 s back
    // from there, and the start.
    EXPECT_EQ(shown, (std::vector<std::string>{"REPLAY 0:00 / 0:40", "REPLAY 0:30 / 0:40", "REPLAY 0:31 / 0:40",
                                               "REPLAY 0:40 / 0:40", "REPLAY 0:40 / 0:40 stopped", "REPLAY 0:10 / 0:40",
                                               "REPLAY 0:00 / 0:40"}));
}

// A jump plays the frames it has played before without comparing their state hashes again; a frame
// whose recorded state differs is never among them, so every jump past it stops there again, whether
// the battle came back from the start or from a snapshot.
TEST(ReplaySeek, AFrameThatDiffersStopsEveryJumpPastIt) {
    const fs::path game = fs::path(VELMORA_SOURCE_DIR) / "tests/replay/games/ultra_minute.replay";
    replay::ReadResult read = replay::read_file(game, BATTLE_RULES_VERSION);
    ASSERT_TRUE(read.replay) << read.error;
    std::vector<replay::Frame> frames = read.replay->frames;
    // The first frame with a hash from 30 s on.
    std::size_t altered = 750;
    while (altered < frames.size() && !frames[altered].state_hash) ++altered;
    ASSERT_LT(altered + 100, frames.size());
    *frames[altered].state_hash += 1;
    const long long differs = static_cast<long long>(altered) + 1;  // frames count from 1
    TempDir dir;
    const fs::path file = dir.path() / "altered.replay";
    {
        std::string error;
        auto writer = replay::Writer::create(file, read.replay->header, error);
        ASSERT_TRUE(writer) << error;
        for (const replay::Frame& frame : frames) ASSERT_TRUE(writer->add_frame(frame));
    }

    auto reader = open(file);
    Quiet quiet;
    HeadlessWindow window({reader->header().display_width, reader->header().display_height});
    ReplaySeeker seeker(*reader, window, quiet.services(), {1, 100});
    ASSERT_EQ(seeker.jump_by(1000), ReplaySeeker::Landed::end);
    EXPECT_EQ(seeker.frame(), differs);
    EXPECT_EQ(seeker.battle().input().first_difference(), differs);
    const struct {
        const char* name;
        std::function<ReplaySeeker::Landed()> back;
    } ways[] = {
        {"to the start", [&] { return seeker.jump_to_start(); }},
        {"2 s back, from a snapshot", [&] { return seeker.jump_by(-2); }},
        {"20 s back, from a snapshot", [&] { return seeker.jump_by(-20); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(way.back(), ReplaySeeker::Landed::target) << seeker.error();
        ASSERT_LT(seeker.frame(), differs);
        EXPECT_FALSE(seeker.battle().input().first_difference());
        EXPECT_EQ(seeker.jump_by(1000), ReplaySeeker::Landed::end);
        EXPECT_EQ(seeker.frame(), differs);
        EXPECT_EQ(seeker.battle().input().first_difference(), differs);
    }
}

// The snapshots share the bytes that did not change between them: held together they take less than
// the same snapshots each packed alone.
TEST(ReplaySeek, SnapshotsShareTheBytesThatDidNotChange) {
    const fs::path file = fs::path(VELMORA_SOURCE_DIR) / "tests/replay/games/ultra_minute.replay";
    ReplaySeeker::Options options;
    options.snapshot_every = 0.5;
    auto reader = open(file);
    Quiet quiet;
    HeadlessWindow window({reader->header().display_width, reader->header().display_height});
    ReplaySeeker seeker(*reader, window, quiet.services(), options);
    const long long start_mark = static_cast<long long>(std::floor(seeker.seconds() / options.snapshot_every));
    long long mark = start_mark;
    std::size_t alone = 0, last = 0;
    int taken = 0;
    while (seeker.frame() < seeker.length().frames - 1) {
        ASSERT_TRUE(seeker.step(false));
        // The state the seeker took a snapshot of, packed in a store of its own.
        const auto now = static_cast<long long>(std::floor(seeker.seconds() / options.snapshot_every));
        if (now == mark) continue;
        mark = now;
        ChunkStore store;
        const ChunkStore::Packed packed = store.pack(snapshot::take(seeker.battle().game()));
        last = store.bytes() + packed.chunks.size() * sizeof packed.chunks[0];
        alone += last;
        ++taken;
    }
    seeker.wait_for_packing();
    ASSERT_GE(taken, 100);
    ASSERT_EQ(seeker.snapshots_held(), static_cast<std::size_t>(taken));
    // In this minute most drones move all along; in a long battle, whose wrecks make most of its
    // state, the snapshots share far more.
    EXPECT_LT(static_cast<double>(seeker.snapshot_bytes()), 0.95 * static_cast<double>(alone));
    // But every chunk held is counted, each once: the last snapshot's at least.
    EXPECT_GT(seeker.snapshot_bytes(), last);
}
