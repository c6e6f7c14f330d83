// Playing a replay back: what --check-replay and --replay say when the replayed game and its file
// part ways, that a file cut by a power cut plays up to its cut, that nothing from a file reaches the
// terminal as a control character, that --replay keeps each frame's recorded pace and shows the end
// screen only for a game that reached its recorded end, that a long replay is played in the memory of
// one chunk, and that a stop signal ends the playback between two frames without leaving its folder.

#include "replay/playback.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "replay/recording.h"
#include "replay/replay_codec.h"
#include "replay/stop_signals.h"
#include "support/crafted_replays.h"
#include "support/fakes.h"
#include "support/scripted_screen.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;
using replay::Frame;

namespace {

fs::path recorded_game(const std::string& name) {
    return fs::path(VELMORA_SOURCE_DIR) / "tests/replay/games" / (name + ".replay");
}

replay::Replay read_whole(const fs::path& file) {
    replay::ReadResult read = replay::read_file(file, BATTLE_RULES_VERSION);
    EXPECT_TRUE(read.replay) << read.error;
    return read.replay.value_or(replay::Replay{});
}

// Writes a replay of these frames, finished with `ending` if there is one.
void write_replay(const fs::path& file, const replay::Header& header, const std::vector<Frame>& frames,
                  const std::optional<replay::Ending>& ending) {
    fs::remove(file);
    std::string error;
    auto writer = replay::Writer::create(file, header, error);
    ASSERT_TRUE(writer) << error;
    for (const Frame& frame : frames) ASSERT_TRUE(writer->add_frame(frame));
    if (ending) {
        ASSERT_TRUE(writer->finish(*ending));
    }
}

// `count` quiet frames after the last of `frames`, 40 ms apart.
std::vector<Frame> with_frames_after(std::vector<Frame> frames, int count) {
    Frame quiet;
    quiet.dt_ms = 40;
    quiet.paused = frames.back().paused;
    for (int i = 0; i < count; ++i) {
        quiet.wall_time = frames.back().wall_time + 0.04;
        frames.push_back(quiet);
    }
    return frames;
}

struct Check {
    int status = 0;
    std::string out;
    std::string err;
};

Check check(const fs::path& file, StopSignals* stop = nullptr, Logger* log = nullptr) {
    FakeClock clock;
    FakeSound sound;
    RecordingLogger game_log, scene_log;
    std::ostringstream out, err;
    int status = check_replay(file, {clock, sound, log ? *log : game_log, scene_log}, out, err, stop);
    return {status, out.str(), err.str()};
}

// A window that notes when each frame is shown.
class TimedWindow : public ScriptedWindow {
public:
    explicit TimedWindow(const Clock& clock) : clock_(clock) {}
    void present() override {
        ScriptedWindow::present();
        shown.push_back(clock_.now());
    }
    std::vector<double> shown;

private:
    const Clock& clock_;
};

// What --replay did: its status and standard error, the replay's lines drawn (each change once), and
// whether the end screen and its record line showed. The window closes once the end screen shows or
// the replay's line says that the playback stopped.
struct Played {
    int status = -1;
    std::string err;
    std::vector<std::string> lines;
    bool end_screen = false;
    bool record_line = false;
    std::vector<double> shown;  // when each picture was shown
};

Played play(const fs::path& file, StopSignals* stop = nullptr) {
    Played played;
    std::string error;
    auto reader = replay::Reader::open(file, BATTLE_RULES_VERSION, error);
    EXPECT_TRUE(reader) << error;
    if (!reader) return played;
    FakeClock clock;
    FakeSound sound;
    RecordingLogger game_log, scene_log;
    TimedWindow window(clock);
    const std::string stopped_line = "  \u2190: 30 s back  HOME: start  ESC: end";
    window.before_pass = [&](int) {
        for (const std::string& text : window.canvas_.texts()) {
            if (text.starts_with("REPLAY ") && (played.lines.empty() || played.lines.back() != text))
                played.lines.push_back(text);
            played.end_screen = played.end_screen || text == "Press [Enter] to quit";
            played.record_line = played.record_line || text.starts_with("Your personal record");
        }
        if (played.end_screen || (!played.lines.empty() && played.lines.back().ends_with(stopped_line)))
            window.quit_requested = true;
    };
    std::ostringstream err;
    played.status = play_replay(file, *reader, window, {clock, sound, game_log, scene_log}, false, err, stop);
    played.err = err.str();
    played.shown = window.shown;
    return played;
}

// An Ultra game of a few seconds, which sets the personal record: its end screen says so.
replay::Replay ultra_game(TempDir& dir) {
    WholeRun r({{0.5, keys::letter('u')},
                {2.5, keys::Return},
                {4.0, keys::letter('q')},
                {4.5, keys::Return},
                {6.0, keys::Return}});
    EXPECT_EQ(r.run(), 0);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(replays_folder(r.dir.path() / ".velmora")))
        if (entry.path().extension() == ".replay") files.push_back(entry.path());
    EXPECT_EQ(files.size(), 1u);
    fs::copy_file(files.at(0), dir.path() / "ultra.replay");
    return read_whole(dir.path() / "ultra.replay");
}

}  // namespace

// The replayed game and its file part ways: each way is named, and only a file that really ends early
// is "cut short".
TEST(Playback, AGameThatEndsBeforeOrAfterItsFileIsNamedAsSuch) {
    TempDir dir;
    const replay::Replay game = read_whole(recorded_game("drawn_path"));
    ASSERT_TRUE(game.ending);
    const long long n = static_cast<long long>(game.frames.size());
    const std::vector<Frame> shorter(game.frames.begin(), game.frames.end() - 40);
    const struct {
        const char* name;
        std::vector<Frame> frames;
        std::optional<replay::Ending> ending;
        std::string err;
    } cases[] = {
        {"more.replay", with_frames_after(game.frames, 30), game.ending,
         "differs from the recorded game at frame " + std::to_string(n) +
             ": the replayed game ended (quit), the recorded one went on"},
        {"fewer.replay", shorter, game.ending,
         "differs from the recorded game at frame " + std::to_string(n - 40) +
             ": the recorded game ended (quit), the replayed one went on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_replay(dir.path() / c.name, game.header, c.frames, c.ending);
        const Check result = check(dir.path() / c.name);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "velmora: replay " + (dir.path() / c.name).string() + " " + c.err + "\n");
    }
}

// A file system may extend a file and never write its last block: the replay plays up to its cut.
TEST(Playback, AReplayThatEndsInZerosPlaysUpToItsCut) {
    TempDir dir;
    const std::string bytes = read_text_file(recorded_game("ultra_minute"));
    const std::string cut = bytes.substr(0, bytes.size() * 2 / 3);
    const std::size_t cut_frames = read_whole(recorded_game("ultra_minute")).frames.size();
    write_text_file(dir.path() / "cut.replay", cut);
    const std::size_t frames_before_cut = read_whole(dir.path() / "cut.replay").frames.size();
    ASSERT_GT(frames_before_cut, 0u);
    ASSERT_LT(frames_before_cut, cut_frames);
    write_text_file(dir.path() / "zeros.replay", cut + std::string(4096, '\0'));
    std::string overwritten = bytes;
    std::fill(overwritten.begin() + static_cast<long>(cut.size()), overwritten.end(), '\0');
    write_text_file(dir.path() / "overwritten.replay", overwritten);
    for (const char* name : {"zeros.replay", "overwritten.replay"}) {
        SCOPED_TRACE(name);
        const Check result = check(dir.path() / name);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "velmora: replay ends at frame " + std::to_string(frames_before_cut) + " before the game's end\n");
    }
    write_text_file(dir.path() / "whole.replay", bytes + std::string(4096, '\0'));
    const Check whole = check(dir.path() / "whole.replay");
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(whole.out.starts_with("replay ok: " + std::to_string(cut_frames) + " frames, quit, ")) << whole.out;
}

TEST(Playback, PrintableEscapesControlCharactersAndBytesThatAreNoUtf8) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"20240131-154502.replay", "20240131-154502.replay"},
        {"Schwärmer ↑ 2", "Schwärmer ↑ 2"},
        {"a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "2J \xc2\x85",
         "c1 \\xc2\\x9b2J \\xc2\\x85"},  // CSI and NEL as UTF-8
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
        {"raw \x9b"
         "2J",
         "raw \\x9b2J"},                               // a lone C1 byte
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},  // "/" in two bytes
        {"cut \xe2\x86", "cut \\xe2\\x86"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xf4\\x90\\x80\\x80"},
        {"emoji \xf0\x9f\x9a\x80", "emoji \xf0\x9f\x9a\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}

// A crafted header once retitled the terminal and cleared it: text from a file, and the file's name
// as given, reach the terminal and the log with their control characters escaped.
TEST(Playback, NoControlCharacterFromAReplayReachesTheTerminalOrTheLog) {
    TempDir dir;
    const replay::Replay game = read_whole(recorded_game("drawn_path"));
    const std::string attack = "\x1b]0;owned\x07\x1b[2J";
    const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J";

    replay::Header other_rules = game.header;
    other_rules.program_version = "0.1.41" + attack;
    other_rules.rules_version = 7;
    replay::Header bad_name = game.header;
    bad_name.files.emplace_back("drones/" + attack + ".json", "{}");
    const auto crafted_file = [&](const replay::Header& header) {
        return crafted::repeated_frames(header, {}, Frame{}, 1, 25, std::nullopt);
    };
    write_text_file(dir.path() / "rules.replay", crafted_file(other_rules));
    write_text_file(dir.path() / "name.replay", crafted_file(bad_name));
    const struct {
        fs::path file;
        std::string err;
    } refused[] = {
        {dir.path() / "rules.replay", "recorded with battle rules 7 of velmora 0.1.41" + shown +
                                          "; this is velmora " VELMORA_VERSION " with rules " +
                                          std::to_string(BATTLE_RULES_VERSION)},
        {dir.path() / "name.replay", "bad header: \"drones/" + shown + ".json\" is no data file name"},
    };
    for (const auto& c : refused) {
        const Check result = check(c.file);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "velmora: cannot replay " + c.file.string() + ": " + c.err + "\n");
    }
    const fs::path named = dir.path() / (attack + "\x9b.replay");
    EXPECT_EQ(check(named).err,
              "velmora: cannot replay " + dir.path().string() + "/" + shown + "\\x9b.replay: no such file\n");

    // A drone class whose name holds control characters is skipped with a warning, escaped; the
    // battle plays on as recorded.
    replay::Header evil_class = game.header;
    evil_class.files.emplace_back("drones/Evil.json", "{\"class_name\": \"\\u001b]0;owned\\u0007\\u001b[2J\"}");
    write_replay(dir.path() / "class.replay", evil_class, game.frames, game.ending);
    RecordingLogger log;
    const Check result = check(dir.path() / "class.replay", nullptr, &log);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(log.contains("class name \"" + shown + "\" is no plain file name"))
        << ::testing::PrintToString(log.records);
    for (const std::string& record : log.records) EXPECT_EQ(record.find('\x1b'), std::string::npos) << record;
}

// At 1x each frame stands for the time step it was recorded with: a frame that drew a path point took
// 140 ms, and so it does again.
TEST(Playback, At1xEachFramePlaysForItsRecordedTime) {
    const replay::Replay game = read_whole(recorded_game("drawn_path"));
    ASSERT_TRUE(std::any_of(game.frames.begin(), game.frames.end(), [](const Frame& f) { return f.dt_ms >= 100; }))
        << "no long frame in the recorded game";
    const Played played = play(recorded_game("drawn_path"));
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_TRUE(played.end_screen);
    ASSERT_GT(played.shown.size(), game.frames.size());
    for (std::size_t k = 0; k + 1 < game.frames.size(); ++k)
        ASSERT_NEAR(played.shown[k + 1] - played.shown[k], game.frames[k].dt_ms / 1000.0, 1e-6) << "frame " << k + 1;
}

// --replay stops where the replayed game parts from its file, says why on its line and on standard
// error, and answers 1; the end screen, and with it the Ultra record the recorded game set, shows only
// for a game that reached its recorded end.
TEST(Playback, APlaybackThatStopsEarlySaysWhyAndShowsNoEndScreen) {
    TempDir dir;
    const replay::Replay game = ultra_game(dir);
    ASSERT_TRUE(game.ending);
    const long long n = static_cast<long long>(game.frames.size());
    ASSERT_GT(n, 30);
    std::vector<Frame> altered = game.frames;
    ASSERT_TRUE(altered[24].state_hash);
    *altered[24].state_hash += 1;
    const struct {
        const char* name;
        std::vector<Frame> frames;
        std::optional<replay::Ending> ending;
        std::string err;
        std::string line;
    } cases[] = {
        {"altered.replay", altered, game.ending, "replay FILE differs from the recorded game at frame 25",
         "differs from the recorded game at frame 25"},
        {"cut.replay",
         {game.frames.begin(), game.frames.end() - 10},
         std::nullopt,
         "replay ends at frame " + std::to_string(n - 10) + " before the game's end",
         "the file ends at frame " + std::to_string(n - 10) + " before the game's end"},
        {"more.replay", with_frames_after(game.frames, 10), game.ending,
         "replay FILE differs from the recorded game at frame " + std::to_string(n) +
             ": the replayed game ended (quit), the recorded one went on",
         "at frame " + std::to_string(n) + " the replayed game ended (quit), the recorded one went on"},
    };
    const Played as_recorded = play(dir.path() / "ultra.replay");
    EXPECT_EQ(as_recorded.status, 0);
    EXPECT_TRUE(as_recorded.end_screen);
    EXPECT_TRUE(as_recorded.record_line);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / c.name;
        write_replay(file, game.header, c.frames, c.ending);
        const Played played = play(file);
        EXPECT_EQ(played.status, 1);
        std::string err = c.err;
        if (const auto at = err.find("FILE"); at != std::string::npos) err.replace(at, 4, file.string());
        EXPECT_EQ(played.err, "velmora: " + err + "\n");
        ASSERT_FALSE(played.lines.empty());
        // The line tells the battle's time and the replay's whole length, a few seconds here.
        const std::string& first = played.lines.front();
        EXPECT_TRUE(first.starts_with("REPLAY 0:00 / 0:0")) << first;
        EXPECT_TRUE(
            first.ends_with(" at 1x  \u2190\u2192: 30 s  HOME: start  1 2 4 8: speed  PAUSE/F9: pause  ESC: end"))
            << first;
        const std::string& last = played.lines.back();
        EXPECT_TRUE(last.starts_with("REPLAY 0:0")) << last;
        EXPECT_TRUE(last.ends_with(": " + c.line + "  \u2190: 30 s back  HOME: start  ESC: end")) << last;
        EXPECT_FALSE(played.end_screen);
        EXPECT_FALSE(played.record_line);
    }
}

// A replay whose game ended in its first frame, followed by a million frames: the check stops after
// that frame, having read one chunk, not the million frames.
TEST(Playback, ALongReplayIsPlayedInTheMemoryOfOneChunk) {
    TempDir dir;
    const replay::Header header = crafted::header_of(recorded_game("ultra_minute"));
    Frame closed;
    closed.dt_ms = 40;
    closed.wall_time = header.start_time + 0.04;
    closed.quit = true;
    Frame quiet;
    quiet.dt_ms = 40;
    const fs::path file = dir.path() / "long.replay";
    write_text_file(file, crafted::repeated_frames(header, {closed}, quiet, 1'000'000, 25, std::nullopt));
    ASSERT_LT(fs::file_size(file), 1'000'000u);

    // The child's peak resident memory, less what it shares with this process at the fork.
    long resident_pages = 0;
    std::ifstream("/proc/self/statm") >> resident_pages >> resident_pages;
    const long resident_kb = resident_pages * (sysconf(_SC_PAGESIZE) / 1024);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const Check result = check(file);
        _exit(result.status == 1 && result.err == "velmora: replay " + file.string() +
                                                      " differs from the recorded game at frame 1: the replayed "
                                                      "game ended (quit), the recorded one went on\n"
                  ? 0
                  : 1);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check said something else";
    EXPECT_LT(usage.ru_maxrss - resident_kb, 40 * 1024) << "kB more than this process at the fork";
}

namespace {

// TMPDIR pointed at a fresh folder for as long as it lives.
class FreshTemporaryFolder {
public:
    FreshTemporaryFolder() {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    ~FreshTemporaryFolder() {
        if (old_)
            setenv("TMPDIR", old_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
    }

private:
    TempDir dir_;
    std::optional<std::string> old_;
};

}  // namespace

// A SIGTERM or SIGINT that comes while a replay plays ends it between two frames: the playback says so
// and answers 128 + the signal, and its temporary folder is gone. The signal is sent before the
// playback starts; held back, it waits for the first look.
TEST(Playback, AStopSignalEndsThePlaybackAndRemovesItsFolder) {
    const fs::path file = recorded_game("drawn_path");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(StopSignals::name(signal));
        for (const bool window : {false, true}) {
            SCOPED_TRACE(window ? "--replay" : "--check-replay");
            FreshTemporaryFolder tmp;
            StopSignals stop;
            EXPECT_EQ(stop.taken(), std::nullopt);
            ASSERT_EQ(raise(signal), 0);
            const int status = window ? play(file, &stop).status : check(file, &stop).status;
            EXPECT_EQ(status, 128 + signal);
            EXPECT_EQ(tmp.entries(), 0u) << "the temporary folder was left";
            EXPECT_EQ(stop.taken(), std::nullopt) << "the signal was not taken";
        }
    }
    // Without a signal the stop signals change nothing.
    StopSignals stop;
    EXPECT_EQ(check(file, &stop).status, 0);
}
