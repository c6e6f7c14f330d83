// The fuzz target's seed replays in fuzz/corpus/replay/ are files of this writer: a finished game, one
// cut short in a chunk of frames, one whose rules read the mouse, and a continued battle's, whose
// header carries a snapshot. This test makes the same games
// again and checks that the committed files hold them; with VELMORA_REMAKE_REPLAY_CORPUS set to a
// folder it writes them there instead (the way they were made:
// `VELMORA_REMAKE_REPLAY_CORPUS=fuzz/corpus/replay build/debug/test_replay --gtest_filter=ReplayCorpus.*`).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "replay/recording.h"
#include "replay/replay_file.h"
#include "support/crafted_replays.h"
#include "support/fakes.h"
#include "support/replay_streams.h"

using namespace replay;

namespace {

// A recipe, not stored content: seed_header, seed_frames and made derive everything from it with
// fixed starting values, so two calls for one seed give the same header and frames. The test
// relies on this to know what a committed file should hold.
struct Seed {
    std::string name;
    BattleStream::MouseUse mouse;
    std::size_t frames;
    // Sets two things together: the quit flag on the last frame and whether the writer gets an
    // ending.
    bool finished;
    std::size_t cut;           // bytes taken off the end
    std::size_t snapshot = 0;  // bytes of a continued battle's snapshot in the header
};

// Each name is also the committed file's name. A seed needs at least 12 frames, because
// seed_frames pauses those at index 10 and 11. The writer closes a chunk after 25 frames at the
// latest, so 60 frames span several, and taking 7 bytes off the end still leaves whole chunks to
// read.
const Seed SEEDS[] = {
    {"complete.replay", BattleStream::MouseUse::none, 60, true, 0},
    {"truncated.replay", BattleStream::MouseUse::none, 60, false, 7},
    {"mouse.replay", BattleStream::MouseUse::fractional, 40, true, 0},
    {"continued.replay", BattleStream::MouseUse::none, 40, true, 0, 3000},
};

Header seed_header(const Seed& seed) {
    Header header = BattleStream::header();
    header.files.resize(2);
    // Bytes that do not compress, as a packed snapshot's.
    std::uint64_t x = 0x9e3779b97f4a7c15ull;
    // Unsigned overflow wraps, which the generator counts on. With a snapshot of 0 bytes the loop
    // adds nothing, and the header stays that of an ordinary battle.
    for (std::size_t i = 0; i < seed.snapshot; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is taken because the low bits of such a generator repeat after a few steps
        // and would compress.
        header.snapshot.push_back(static_cast<char>(x >> 56));
    }
    return header;
}

// Starts a new stream with the same arguments on each call, so the frames written and the frames
// expected later are equal without being kept anywhere.
std::vector<Frame> seed_frames(const Seed& seed) {
    BattleStream stream(seed.mouse, 3);
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < seed.frames; ++i) frames.push_back(stream.next());
    frames[10].paused = frames[11].paused = true;
    frames.back().quit = seed.finished;
    return frames;
}

// Returns the bytes of the seed's file, written by the real writer in `dir` and then shortened by
// `cut`, which must not exceed the file's size.
std::string made(const Seed& seed, const std::filesystem::path& dir) {
    const auto path = dir / seed.name;
    // Writer::create refuses a file that already exists.
    std::filesystem::remove(path);
    std::string error;
    auto writer = Writer::create(path, seed_header(seed), error);
    EXPECT_TRUE(writer) << error;
    for (const Frame& frame : seed_frames(seed)) writer->add_frame(frame);
    if (seed.finished) writer->finish(Ending{static_cast<long long>(seed.frames), Outcome::quit, 99});
    // Destroying the writer puts the frames of its last open chunk in the file. Read before this,
    // an unfinished game would lack them.
    writer.reset();
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    bytes.resize(bytes.size() - seed.cut);
    return bytes;
}

}  // namespace

// Compares what the files decode to, not their bytes, so a different compression of the same game
// still passes.
TEST(ReplayCorpus, TheSeedReplaysAreTheWritersGames) {
    if (const char* remake = std::getenv("VELMORA_REMAKE_REPLAY_CORPUS")) {
        for (const Seed& seed : SEEDS) {
            TempDir dir;
            const std::string bytes = made(seed, dir.path());
            std::ofstream(std::filesystem::path(remake) / seed.name, std::ios::binary) << bytes;
        }
        // Leaves the test here and reports it as skipped, so a remake is not mistaken for a check
        // of the committed files.
        GTEST_SKIP() << "remade in " << remake;
    }
    for (const Seed& seed : SEEDS) {
        SCOPED_TRACE(seed.name);
        const ReadResult result = read_file(
            std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz/corpus/replay" / seed.name, BATTLE_RULES_VERSION);
        ASSERT_TRUE(result.replay) << result.error;
        const std::vector<Frame> frames = seed_frames(seed);
        const std::vector<Frame>& read = result.replay->frames;
        EXPECT_EQ(result.replay->header.files, seed_header(seed).files);
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of random bytes.
        EXPECT_TRUE(result.replay->header.snapshot == seed_header(seed).snapshot);
        if (seed.finished) {
            EXPECT_EQ(read, frames);
            ASSERT_TRUE(result.replay->ending);
            EXPECT_EQ(result.replay->ending->frames, static_cast<long long>(seed.frames));
        } else {
            // The cut game has lost its ending and its last chunk. What is left must be a shorter,
            // non-empty run of the same frames from the start; the exact number depends on where
            // the writer closed its chunks.
            EXPECT_FALSE(result.replay->ending);
            EXPECT_GT(read.size(), 0u);
            EXPECT_LT(read.size(), frames.size());
            EXPECT_TRUE(std::equal(read.begin(), read.end(), frames.begin()));
        }
        EXPECT_EQ(read.front().mouse.has_value(), seed.mouse != BattleStream::MouseUse::none);
    }
}

// The crafted replays of the reader's and the player's tests are seeds too: a frame that holds the
// same key 64 times (2,160,000 of them in half a megabyte), more keys than a replay may hold, control
// characters in a header, zeros a power cut left, games that end before or after their files, and
// long replays. Each is checked to read as it was made to; the same variable remakes them.
namespace {

std::filesystem::path recorded_game(const std::string& name) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/replay/games" / (name + ".replay");
}

// Needs a recorded game that reads under the current battle rules, as the result is used directly.
Replay recorded(const std::string& name) { return *read_file(recorded_game(name), BATTLE_RULES_VERSION).replay; }

// Goes through the real writer and expects it to take each frame, so it suits games the writer
// accepts. The other seeds come from crafted::repeated_frames or from changing the finished bytes.
std::string written(const Header& header, const std::vector<Frame>& frames, const std::optional<Ending>& ending) {
    TempDir dir;
    std::string error;
    auto writer = Writer::create(dir.path() / "a.replay", header, error);
    EXPECT_TRUE(writer) << error;
    for (const Frame& frame : frames) EXPECT_TRUE(writer->add_frame(frame));
    if (ending) {
        EXPECT_TRUE(writer->finish(*ending));
    }
    writer.reset();
    return read_text_file(dir.path() / "a.replay");
}

// A 40 ms step with no keys and no mouse. The wall time keeps its default; callers that need it to
// advance set it themselves.
Frame quiet_frame(bool paused = false) {
    Frame frame;
    frame.dt_ms = 40;
    frame.paused = paused;
    return frame;
}

// Keys 1000 to 1063, all different, so a frame is not refused for a repeated key and the total
// over the frames is what goes too far.
std::vector<Key> distinct_keys() {
    std::vector<Key> keys;
    for (Key k = 0; k < 64; ++k) keys.push_back(1000 + k);
    return keys;
}

// A file to build and what the reader must say of it. With `refused` set, opening fails and the
// fields after it are not looked at.
struct Crafted {
    std::string name;
    // A function, so the bytes, in some cases of millions of frames, are built when the seeds are
    // remade and not when they are checked.
    std::function<std::string()> make;
    std::string refused;                // the reason it cannot be opened, if so
    std::optional<Reader::End> end{};   // else how its frames end
    std::string error{};                // and why, when damaged
    std::optional<long long> frames{};  // and after how many frames, when checked
};

// The lambdas run after this function has returned, so they capture the header and the text by
// value.
std::vector<Crafted> crafted_seeds() {
    const Header ultra = crafted::header_of(recorded_game("ultra_minute"));
    // Terminal control sequences, placed below in a version, a file name and a class name. The
    // reader's reasons are expected to repeat them unchanged.
    const std::string attack = "\x1b]0;owned\x07\x1b[2J";
    return {
        {"repeated_keys.replay",
         [=] {
             Frame frame = quiet_frame();
             frame.keys.assign(64, ' ');
             return crafted::repeated_frames(ultra, {}, frame, 2'160'000, 1000, std::nullopt);
         },
         "", Reader::End::corrupted, "corrupted data after frame 0", 0},
        {"key_twice.replay",
         [=] {
             Frame frame = quiet_frame();
             // The repeated key is not next to its first use, so comparing neighbours would miss
             // it. The quiet frame before it is read whole, hence "after frame 1".
             frame.keys = {'a', 'b', 'a'};
             return crafted::repeated_frames(ultra, {quiet_frame()}, frame, 1, 1, std::nullopt);
         },
         "", Reader::End::corrupted, "corrupted data after frame 1", 1},
        {"too_many_keys.replay",
         [=] {
             Frame frame = quiet_frame();
             frame.keys = distinct_keys();
             // 135,000 frames of 64 keys are 8,640,000 keys, which the reader still takes; the
             // last 25 frames bring 1,600 more and are refused.
             return crafted::repeated_frames(ultra, {}, frame, 135'025, 25, std::nullopt);
         },
         "", Reader::End::corrupted, "too many keys after frame 135000", 135'000},
        {"version_control_characters.replay",
         [=] {
             Header header = ultra;
             header.program_version += attack;
             // Rules other than the current ones make the reader refuse the file with a reason
             // that quotes the program version.
             header.rules_version = 7;
             return crafted::repeated_frames(header, {}, quiet_frame(), 1, 25, std::nullopt);
         },
         "recorded with battle rules 7 of velmora 0.1.41" + attack +
             "; this is velmora " VELMORA_VERSION " with rules " + std::to_string(BATTLE_RULES_VERSION)},
        {"name_control_characters.replay",
         [=] {
             Header header = ultra;
             // Writer::create would refuse this file name, so the header is written by the
             // crafting helper.
             header.files.emplace_back("drones/" + attack + ".json", "{}");
             return crafted::repeated_frames(header, {}, quiet_frame(), 1, 25, std::nullopt);
         },
         "bad header: \"drones/" + attack + ".json\" is no data file name"},
        {"class_control_characters.replay",
         [] {
             Replay game = recorded("drawn_path");
             // The control characters are JSON escapes here: the file's text and name are plain,
             // and they appear once the JSON is parsed. The reader therefore reads this game to
             // its ending.
             game.header.files.emplace_back("drones/Evil.json",
                                            "{\"class_name\": \"\\u001b]0;owned\\u0007\\u001b[2J\"}");
             return written(game.header, game.frames, game.ending);
         },
         "", Reader::End::ending},
        {"zeros_after.replay", [] { return read_text_file(recorded_game("ultra_minute")) + std::string(4096, '\0'); },
         "", Reader::End::ending},
        {"cut_zeros_after.replay",
         [] {
             const std::string bytes = read_text_file(recorded_game("ultra_minute"));
             // Of 900 bytes, the first 600 would stay, followed by 4096 zeros. This must read as
             // cut off, not as corrupted.
             return bytes.substr(0, bytes.size() * 2 / 3) + std::string(4096, '\0');
         },
         "", Reader::End::cut},
        {"zeros_over_tail.replay",
         [] {
             std::string bytes = read_text_file(recorded_game("ultra_minute"));
             // Here the file keeps its length and its last third turns to zeros.
             std::fill(bytes.begin() + static_cast<long>(bytes.size() * 2 / 3), bytes.end(), '\0');
             return bytes;
         },
         "", Reader::End::cut},
        {"zero_checksum_end.replay",
         [] {
             BattleStream stream;
             std::vector<Frame> frames;
             for (int i = 0; i < 30; ++i) frames.push_back(stream.next());
             std::string bytes;
             // Tries hashes from 0 up until the file's last byte, part of the compressed stream's
             // checksum, is itself zero. A reader that passes over zeros after the end must not
             // take this one for padding. The test for empty bytes lets the first round run.
             for (std::uint64_t hash = 0; bytes.empty() || bytes.back() != '\0'; ++hash)
                 bytes = written(BattleStream::header(), frames, Ending{30, Outcome::won, hash});
             return bytes;
         },
         "", Reader::End::ending, "", 30},
        {"ends_before_its_file.replay",
         [] {
             Replay game = recorded("drawn_path");
             for (int i = 0; i < 30; ++i) {
                 // The added frames keep the last frame's pause state and follow it 0.04 s apart,
                 // while the ending is written unchanged. The reader does not hold the ending
                 // against the number of frames.
                 Frame frame = quiet_frame(game.frames.back().paused);
                 frame.wall_time = game.frames.back().wall_time + 0.04;
                 game.frames.push_back(frame);
             }
             return written(game.header, game.frames, game.ending);
         },
         "", Reader::End::ending},
        {"ends_after_its_file.replay",
         [] {
             Replay game = recorded("drawn_path");
             game.frames.resize(game.frames.size() - 40);
             return written(game.header, game.frames, game.ending);
         },
         "", Reader::End::ending},
        {"hash_altered.replay",
         [] {
             // The 25th frame carries a state hash. Changing it leaves a well-formed file, so the
             // reader still reaches the ending.
             Replay game = recorded("drawn_path");
             *game.frames.at(24).state_hash += 1;
             return written(game.header, game.frames, game.ending);
         },
         "", Reader::End::ending},
        {"closed_in_first_frame.replay",
         [=] {
             Frame closed = quiet_frame();
             closed.wall_time = ultra.start_time + 0.04;
             closed.quit = true;
             // The reader does not stop at a frame with quit set: it goes on through the million
             // frames after it, 1,000,001 in all. Without an ending the file counts as cut.
             return crafted::repeated_frames(ultra, {closed}, quiet_frame(), 1'000'000, 25, std::nullopt);
         },
         "", Reader::End::cut, "", 1'000'001},
        {"long_paused.replay",
         [=] {
             std::vector<Frame> first;
             for (int i = 1; i <= 10; ++i) {
                 first.push_back(quiet_frame());
                 first.back().wall_time = ultra.start_time + 0.04 * i;
             }
             // The tenth frame presses Pause and is already paused, and the repeated frames stay
             // so: 10 + 2,000,000 frames to read.
             first.back().keys = {keys::Pause};
             first.back().paused = true;
             return crafted::repeated_frames(ultra, first, quiet_frame(true), 2'000'000, 25, std::nullopt);
         },
         "", Reader::End::cut, "", 2'000'010},
    };
}

}  // namespace

TEST(ReplayCorpus, TheCraftedReplaysReadAsTheyWereMadeTo) {
    if (const char* remake = std::getenv("VELMORA_REMAKE_REPLAY_CORPUS")) {
        for (const Crafted& seed : crafted_seeds())
            std::ofstream(std::filesystem::path(remake) / seed.name, std::ios::binary) << seed.make();
        GTEST_SKIP() << "remade in " << remake;
    }
    for (const Crafted& seed : crafted_seeds()) {
        SCOPED_TRACE(seed.name);
        const auto path = std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz/corpus/replay" / seed.name;
        // Long games must still be small files, under 1 MiB, to serve as fuzz seeds.
        EXPECT_LT(std::filesystem::file_size(path), 1u << 20);
        std::string error;
        auto reader = Reader::open(path, BATTLE_RULES_VERSION, error);
        // Covers both outcomes: `refused` is empty for a file that must open, and then so must the
        // error be.
        EXPECT_EQ(error, seed.refused);
        if (!reader) continue;
        // Reads frame by frame without keeping them, as some seeds hold millions. How the frames
        // ended is checked once next() gives no more.
        while (reader->next()) {
        }
        EXPECT_EQ(reader->end(), seed.end);
        EXPECT_EQ(reader->error(), seed.error);
        if (seed.frames) {
            EXPECT_EQ(reader->frames_read(), *seed.frames);
        }
    }
}
