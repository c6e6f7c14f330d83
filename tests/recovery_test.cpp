// A running battle keeps a checkpoint in the data folder; after a crash or a kill the next start
// offers the interrupted battle, and continuing it restores the checkpoint and plays the frames its
// replay kept after it, so that the battle goes on where it was interrupted.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "app.h"
#include "io/json_file.h"
#include "kept_battle.h"
#include "replay/playback.h"
#include "replay/recording.h"
#include "snapshot/snapshot.h"
#include "support/fakes.h"
#include "support/run_data.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path CHECKPOINT{"checkpoint.snapshot"};

// The checkpoint's summary as the file holds it now, or none while it is missing or unreadable.
std::optional<snapshot::Summary> checkpoint_summary(const fs::path& data) {
    std::error_code ec;
    if (!fs::exists(data / CHECKPOINT, ec)) return std::nullopt;
    const snapshot::Unpacked read = snapshot::unpack(read_text_file(data / CHECKPOINT), BATTLE_RULES_VERSION);
    if (!read.error.empty()) return std::nullopt;
    return read.summary;
}

// The checkpoint's summary once it tells at least `seconds` on the battlefield: the checkpointer
// writes on a thread of its own, so the file may come a little later than the frame it was taken at.
// Waits at most 30 s of real time.
std::optional<snapshot::Summary> checkpoint_from(const fs::path& data, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        std::optional<snapshot::Summary> summary = checkpoint_summary(data);
        if ((summary && summary->seconds >= seconds) || std::chrono::steady_clock::now() > until) return summary;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The one replay in the data folder.
fs::path only_replay(WholeRun& r) {
    fs::path found;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(replays_folder(data_of(r))))
        if (entry.path().extension() == ".replay") {
            found = entry.path();
            ++count;
        }
    if (count != 1) throw std::runtime_error(std::to_string(count) + " replays");
    return found;
}

// Return (or U for Ultra) on the start screen, Return on the armed screen at 2.5 s, and a crash 70 s
// after the start: about 67.5 s on the battlefield. `crash_time` gets the wall time of the crash.
struct CrashedRun {
    explicit CrashedRun(Key start = keys::Return) : run({{0.5, start}, {2.5, keys::Return}}) {
        run.window.on_pass = [this](double t) {
            if (t < 70) return;
            crash_time = run.clock.now();
            throw Crash();
        };
        EXPECT_THROW(run.run(), Crash);
    }

    // The time on the battlefield at the crash: from the battle's start as its replay tells it.
    double crash_seconds() {
        std::string error;
        auto reader = replay::Reader::open(only_replay(run), BATTLE_RULES_VERSION, error);
        if (!reader) throw std::runtime_error(error);
        return crash_time - reader->header().start_time;
    }

    WholeRun run;
    double crash_time = 0;
};

// C on the start screen, Return on the armed screen, 3 s of battle, then Q, Return (quit) and Return
// on the end screen. A run that goes on past 30 s (C did not continue a battle) stops with an error.
struct ContinueAndQuit : WholeRun {
    ContinueAndQuit()
        : WholeRun({{0.5, keys::letter('c')},
                    {2.5, keys::Return},
                    {5.0, keys::letter('q')},
                    {5.5, keys::Return},
                    {7.0, keys::Return}}) {
        window.on_pass = [](double t) {
            if (t > 30) throw std::runtime_error("the run went on past its script");
        };
    }
};

}  // namespace

// While a recorded battle runs, its checkpoint is written at its first frame, every 60 s on the
// battlefield after that and as it is paused, linked to the battle's replay and the frames recorded
// when it was taken; it is removed when the battle ends.
TEST(Checkpoints, ARunningBattleKeepsItsCheckpointUpToDateAndRemovesItAtTheEnd) {
    // The battle from 2.5 s; paused from 80 s to 90 s; quit at 140.5 s, after 128 s on the battlefield.
    WholeRun r({{0.5, keys::Return},
                {2.5, keys::Return},
                {80.0, keys::Pause},
                {90.0, keys::Pause},
                {140.0, keys::letter('q')},
                {140.5, keys::Return},
                {142.0, keys::Return}});
    const fs::path data = data_of(r);
    struct Seen {
        double at;       // the run's time
        double seconds;  // the least time on the battlefield the checkpoint must tell by then
        double before;   // and less than this
        bool looked = false;
        std::optional<snapshot::Summary> summary;
    };
    std::vector<Seen> seen = {
        {30, 0, 0.5, false, {}}, {70, 60, 60.5, false, {}}, {85, 77, 78, false, {}}, {138, 77, 78, false, {}}};
    r.window.on_pass = [&](double t) {
        for (Seen& s : seen)
            if (t >= s.at && !s.looked) {
                s.looked = true;
                s.summary = checkpoint_from(data, s.seconds);
            }
    };
    EXPECT_EQ(r.run(), 0);
    const std::string replay = only_replay(r).filename().string();
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.at);
        ASSERT_TRUE(s.summary.has_value());
        EXPECT_GE(s.summary->seconds, s.seconds);
        EXPECT_LT(s.summary->seconds, s.before);
        EXPECT_EQ(s.summary->replay, replay);
        // At 25 frames a second, and no frame paused before the first pause.
        EXPECT_NEAR(static_cast<double>(s.summary->replay_frames), s.summary->seconds * 25, 2);
        EXPECT_FALSE(s.summary->ultra);
    }
    EXPECT_GT(seen[2].summary->kept_at, 0);
    EXPECT_NEAR(logged_seconds(r.game_log, "Battle ended after "), 128, 0.3);
    EXPECT_FALSE(fs::exists(data / CHECKPOINT)) << "the battle is over";
}

// A checkpoint that cannot be written is said on the status bar and in the log, and the battle plays
// on.
TEST(Checkpoints, ACheckpointThatCannotBeWrittenIsSaid) {
    // The battle from 2.5 s, paused at 20 s (17.5 s on the battlefield) and quit paused.
    WholeRun r({{0.5, keys::Return},
                {2.5, keys::Return},
                {20.0, keys::Pause},
                {30.0, keys::letter('q')},
                {30.5, keys::Return},
                {32.0, keys::Return}});
    const fs::path data = data_of(r);
    const std::string why = "The checkpoint could not be written: cannot write " + (data / CHECKPOINT).string();
    bool blocked = false;
    r.window.on_pass = [&](double t) {
        // The checkpoint taken at the pause is written on a thread of its own at the lowest priority,
        // which a busy machine may hold back for longer than the fake clock takes to reach the quit.
        // So while paused each pass gives it real time, until the game has said the failure.
        if (t >= 20.5 && t < 29 && !logged_starting(r.game_log, "WARNING:" + why))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A folder in the checkpoint's place, after the first checkpoint: no file can be renamed over it.
        if (t < 10 || blocked || !checkpoint_from(data, 0)) return;
        fs::remove(data / CHECKPOINT);
        fs::create_directories(data / CHECKPOINT / "in the way");
        blocked = true;
    };
    EXPECT_EQ(r.run(), 0);
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(logged_starting(r.game_log, "WARNING:" + why));
    EXPECT_TRUE(text_starting(r, why).has_value()) << "said on the status bar";
    // With the system's reason: a folder stands where the file was to be renamed.
    EXPECT_TRUE(logged_starting(r.game_log, "WARNING:" + why + " (Is a directory)"));
    EXPECT_NEAR(logged_seconds(r.game_log, "Battle ended after "), 17.5, 0.3);
    // The warning came from outside the battle's rules: the battle's own replay still plays as
    // recorded, every state hash alike.
    std::vector<fs::path> replays;
    for (const auto& entry : fs::directory_iterator(data / "replays"))
        if (entry.path().extension() == ".replay") replays.push_back(entry.path());
    ASSERT_EQ(replays.size(), 1u);
    FakeClock clock;
    FakeSound sound;
    RecordingLogger game_log, scene_log;
    std::ostringstream out, err;
    EXPECT_EQ(check_replay(replays[0], {clock, sound, game_log, scene_log}, out, err), 0) << err.str();
}

// A crash 70 s into the battle leaves its checkpoint of 60 s; the next start offers the interrupted
// battle, which goes on where the crash left it (its replay's frames after the checkpoint played
// again), recorded anew; then nothing is left to continue.
TEST(Recovery, AnInterruptedBattleGoesOnWhereItWasInterrupted) {
    CrashedRun crashed;
    const fs::path crashed_data = data_of(crashed.run);
    const std::optional<snapshot::Summary> checkpoint = checkpoint_summary(crashed_data);
    ASSERT_TRUE(checkpoint.has_value()) << "the checkpoint was written as the program stopped";
    EXPECT_NEAR(checkpoint->seconds, 60, 0.1);
    const double crash_seconds = crashed.crash_seconds();
    EXPECT_NEAR(crash_seconds, 67.5, 0.2);

    ContinueAndQuit second;
    copy_data(crashed.run, second);
    EXPECT_EQ(second.run(), 0);
    const std::optional<std::string> offer = text_starting(second, "[C] to continue");
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->rfind("[C] to continue the battle interrupted at 2", 0), 0u) << *offer;
    // It names the time the battle goes on from: its checkpoint's and the replay's frames after it.
    const std::string kind = ": 1 enemy / 1 own bases, ";
    const std::size_t at = offer->find(kind);
    ASSERT_NE(at, std::string::npos) << *offer;
    EXPECT_TRUE(offer->ends_with(" s on battlefield")) << *offer;
    EXPECT_NEAR(std::stod(offer->substr(at + kind.size())), crash_seconds, 0.51) << *offer;
    EXPECT_TRUE(second.window.canvas_.has_text("A new battle ([Enter] or [U]) abandons the interrupted one"));
    const double continued = logged_seconds(second.game_log, "Battle continued at ");
    EXPECT_LE(continued, crash_seconds + 0.001);  // (logged to the millisecond)
    EXPECT_GE(continued, crash_seconds - 1) << "lost more than a second of the battle";
    EXPECT_FALSE(logged_starting(second.game_log, "WARNING:Continued")) << "its replay was played whole";
    EXPECT_NEAR(logged_seconds(second.game_log, "Battle ended after ") - continued, 3.0, 0.3);
    const fs::path data = data_of(second);
    EXPECT_FALSE(fs::exists(data / CHECKPOINT));
    EXPECT_FALSE(fs::exists(data / "checkpoint.continued.snapshot"));
    int replays = 0;
    for (const auto& entry : fs::directory_iterator(replays_folder(data)))
        replays += entry.path().extension() == ".replay";
    EXPECT_EQ(replays, 2) << "the interrupted battle's replay and the continued battle's";

    WholeRun third({{0.5, keys::letter('c')}, {1.0, keys::letter('h')}});
    copy_data(second, third);
    EXPECT_EQ(third.run(), 0);
    EXPECT_FALSE(text_starting(third, "[C] to continue").has_value()) << "a battle is continued once";
    EXPECT_EQ(third.browser.opened.size(), 1u) << "C did nothing";
}

// When the replay cannot bring the battle up to where it was interrupted, it goes on from the
// checkpoint, or from as far as the replay went, and the status bar and the log say why.
TEST(Recovery, WithoutAWholeReplayTheBattleGoesOnFromTheCheckpointAndSaysWhy) {
    CrashedRun crashed;
    const fs::path replay = only_replay(crashed.run);
    const std::optional<snapshot::Summary> checkpoint = checkpoint_summary(data_of(crashed.run));
    ASSERT_TRUE(checkpoint.has_value());

    // The replay gone: the checkpoint alone.
    {
        ContinueAndQuit second;
        copy_data(crashed.run, second);
        fs::remove(replays_folder(data_of(second)) / replay.filename());
        EXPECT_EQ(second.run(), 0);
        EXPECT_NEAR(logged_seconds(second.game_log, "Battle continued at "), checkpoint->seconds, 0.001);
        const std::string why =
            "Continued from the last checkpoint: its replay " + replay.filename().string() + " cannot be read (";
        EXPECT_TRUE(logged_starting(second.game_log, "WARNING:" + why));
        EXPECT_TRUE(text_starting(second, why).has_value()) << "said on the status bar";
    }

    // A checkpoint that claims fewer frames of its replay than its battle had played: the frames
    // after those are played into a battle they were not recorded for, until a recorded state hash
    // differs. That frame was never the battle's, so it goes on from the checkpoint alone.
    {
        ContinueAndQuit second;
        copy_data(crashed.run, second);
        const fs::path file = data_of(second) / CHECKPOINT;
        snapshot::Unpacked unpacked = snapshot::unpack(read_text_file(file), BATTLE_RULES_VERSION);
        ASSERT_EQ(unpacked.error, "");
        unpacked.summary->replay_frames -= 10;
        write_text_file(file, snapshot::pack(unpacked.state, unpacked.summary));
        EXPECT_EQ(second.run(), 0);
        EXPECT_NEAR(logged_seconds(second.game_log, "Battle continued at "), checkpoint->seconds, 0.001);
        const std::string why =
            "Continued from the last checkpoint: the replay differs from the checkpoint's battle at frame ";
        EXPECT_TRUE(logged_starting(second.game_log, "WARNING:" + why));
        EXPECT_TRUE(text_starting(second, why).has_value()) << "said on the status bar";
        // It went on once, and the next start offers nothing.
        EXPECT_FALSE(fs::exists(data_of(second) / CHECKPOINT));
        EXPECT_FALSE(kept_battle::find(data_of(second), kept_battle::INTERRUPTED).battle.has_value());
    }

    // A checkpoint newer than its replay's last write (a kill just after the checkpoint, before the
    // replay's frames reached the file): the battle goes on from the checkpoint, and as nothing after
    // it was lost, nothing is said.
    {
        ContinueAndQuit second;
        copy_data(crashed.run, second);
        const fs::path file = data_of(second) / CHECKPOINT;
        snapshot::Unpacked unpacked = snapshot::unpack(read_text_file(file), BATTLE_RULES_VERSION);
        ASSERT_EQ(unpacked.error, "");
        unpacked.summary->replay_frames += 5000;
        write_text_file(file, snapshot::pack(unpacked.state, unpacked.summary));
        EXPECT_EQ(second.run(), 0);
        EXPECT_NEAR(logged_seconds(second.game_log, "Battle continued at "), checkpoint->seconds, 0.001);
        EXPECT_FALSE(logged_starting(second.game_log, "WARNING:Continued"));
        EXPECT_FALSE(text_starting(second, "Continued").has_value()) << "a false alarm on the status bar";
    }
}

// A checkpoint that cannot be read is set aside, never over an earlier one, and the start screen says
// why, once.
TEST(Recovery, AnUnreadableCheckpointIsSetAsideAndTheStartScreenSaysWhy) {
    WholeRun r({{0.5, keys::letter('c')}, {1.0, keys::letter('h')}});
    const fs::path data = data_of(r);
    write_text_file(data / CHECKPOINT, "VMSNAPSH\3\0");
    write_text_file(data / "checkpoint.unreadable.snapshot", "an earlier one");
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.window.canvas_.has_text(
        "The interrupted battle could not be continued (kept as checkpoint.unreadable.2.snapshot):"));
    EXPECT_TRUE(r.window.canvas_.has_text("the snapshot is cut short"));
    EXPECT_FALSE(text_starting(r, "[C] to continue").has_value());
    EXPECT_EQ(read_text_file(data / "checkpoint.unreadable.2.snapshot"), "VMSNAPSH\3\0");
    EXPECT_EQ(read_text_file(data / "checkpoint.unreadable.snapshot"), "an earlier one");
    EXPECT_FALSE(fs::exists(data / CHECKPOINT));
    EXPECT_TRUE(
        r.game_log.contains("WARNING:The interrupted battle cannot be continued: the snapshot is cut short; "
                            "set aside as " +
                            (data / "checkpoint.unreadable.2.snapshot").string()));
    EXPECT_EQ(r.browser.opened.size(), 1u) << "C did nothing";

    WholeRun next({{0.5, keys::letter('h')}});
    copy_data(r, next);
    EXPECT_EQ(next.run(), 0);
    EXPECT_FALSE(next.window.canvas_.has_text("the snapshot is cut short")) << "said once";
}

// A new battle abandons an interrupted one as it starts: an Ultra battle counts for the record with
// the time its checkpoint tells.
TEST(Recovery, ANewBattleAbandonsTheInterruptedOne) {
    CrashedRun crashed(keys::letter('u'));
    const std::optional<snapshot::Summary> checkpoint = checkpoint_summary(data_of(crashed.run));
    ASSERT_TRUE(checkpoint.has_value());
    EXPECT_TRUE(checkpoint->ultra);

    // Down: 29 enemy bases, no Ultra battle of its own.
    WholeRun abandoning({{0.5, keys::Down},
                         {1.0, keys::Return},
                         {3.0, keys::Return},
                         {4.5, keys::letter('q')},
                         {5.0, keys::Return},
                         {6.5, keys::Return}});
    copy_data(crashed.run, abandoning);
    EXPECT_EQ(abandoning.run(), 0);
    EXPECT_TRUE(abandoning.game_log.contains("INFO:The interrupted battle was abandoned: a new personal record"));
    EXPECT_FALSE(fs::exists(data_of(abandoning) / CHECKPOINT));
    auto j = OrderedJson::parse(abandoning.file("game.json"));
    ASSERT_TRUE(j["highest_score"].is_number());
    EXPECT_NEAR(j["highest_score"].get<double>(), checkpoint->seconds, 0.001);
    // Its replay is the record's, kept from pruning.
    EXPECT_EQ(record_replay(data_of(abandoning)), only_replay(crashed.run).filename().string());
}

// A suspended and an interrupted battle both kept (the program stopped between keeping one and
// removing the other): the newer is offered, the suspended one when they are as new, and continuing
// it takes both away.
TEST(Recovery, OfBothKeptBattlesTheNewerIsOfferedAndBothGo) {
    // U, Return, two seconds of battle, Q and S (suspend), Return on the closing screen.
    WholeRun suspending({{0.5, keys::letter('u')},
                         {2.5, keys::Return},
                         {4.0, keys::letter('q')},
                         {4.5, keys::letter('s')},
                         {6.0, keys::Return}});
    EXPECT_EQ(suspending.run(), 0);
    const fs::path kept = data_of(suspending) / kept_battle::FILE_NAME;
    const snapshot::Unpacked unpacked = snapshot::unpack(read_text_file(kept), BATTLE_RULES_VERSION);
    ASSERT_EQ(unpacked.error, "");
    const struct {
        std::int64_t checkpoint_later;
        const char* offer;
        const char* continued_from;
    } cases[] = {
        {60, "[C] to continue the battle interrupted at ", "interrupted"},
        {0, "[C] to continue: Ultra, ", "suspended"},
        {-60, "[C] to continue: Ultra, ", "suspended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkpoint_later);
        ContinueAndQuit r;
        copy_data(suspending, r);
        snapshot::Summary summary = *unpacked.summary;
        summary.kept_at += c.checkpoint_later;
        summary.replay.clear();  // a checkpoint of no replay: its continuing says so
        summary.replay_frames = 0;
        write_text_file(data_of(r) / CHECKPOINT, snapshot::pack(unpacked.state, summary));
        EXPECT_EQ(r.run(), 0);
        const std::optional<std::string> offer = text_starting(r, "[C] to continue");
        ASSERT_TRUE(offer.has_value());
        EXPECT_EQ(offer->rfind(c.offer, 0), 0u) << *offer;
        EXPECT_EQ(logged_starting(r.game_log, "WARNING:Continued from the last checkpoint: it names no replay"),
                  std::string(c.continued_from) == "interrupted");
        EXPECT_GE(logged_seconds(r.game_log, "Battle continued at "), 0) << "the battle was continued";
        for (const char* name : {"checkpoint.snapshot", "checkpoint.continued.snapshot", "suspended.snapshot",
                                 "suspended.continued.snapshot"})
            EXPECT_FALSE(fs::exists(data_of(r) / name)) << name;
    }
}

// A battle kept by an earlier release under older battle rules goes on under this program's, from
// its snapshot alone (an older replay plays only under its own rules), and the status bar says so.
TEST(Recovery, AKeptBattleOfOlderRulesGoesOnUnderTheseAndSaysSo) {
    const fs::path kept = fs::path(VELMORA_SOURCE_DIR) / "tests/snapshot/kept/rules3";
    const struct {
        const char* file;
        const char* said;
    } cases[] = {
        {"suspended.snapshot", "Kept by velmora 0.1.41 under battle rules 3, it goes on under rules "},
        {"checkpoint.snapshot",
         "Continued from the last checkpoint: kept by velmora 0.1.41 under battle rules 3, it goes on under rules "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ContinueAndQuit r;
        const fs::path data = data_of(r);
        fs::create_directories(data);
        fs::copy(kept / c.file, data / c.file);
        fs::copy(kept / "replays", data / "replays");
        const snapshot::Unpacked unpacked = snapshot::unpack_kept(read_text_file(data / c.file));
        ASSERT_EQ(unpacked.error, "");
        ASSERT_EQ(unpacked.rules_version, 3);
        EXPECT_EQ(r.run(), 0);
        EXPECT_NEAR(logged_seconds(r.game_log, "Battle continued at "), unpacked.summary->seconds, 0.001);
        const std::string said = c.said + std::to_string(BATTLE_RULES_VERSION);
        EXPECT_TRUE(text_starting(r, said).has_value()) << "said on the status bar";
        EXPECT_TRUE(logged_starting(r.game_log, "INFO:" + said) || logged_starting(r.game_log, "WARNING:" + said));
        // (The checkpoint was taken as its battle was paused, and it goes on paused.)
        EXPECT_GE(logged_seconds(r.game_log, "Battle ended after "), unpacked.summary->seconds - 0.001);
        EXPECT_FALSE(fs::exists(data / c.file)) << "the continued battle ended";
    }
}
