// One changed byte costs a replay only what comes after it: in a battle of 200 s, damage anywhere
// after the header leaves every whole chunk decompressed before it, for the reader, for
// --check-replay and for the tail that crash recovery plays after a checkpoint; damage in the header
// refuses the file as a corrupted header. What a file cut at the damaged byte reads is the least the
// damaged file must give, as the bytes before the damage are the same in both; and it never gives a
// frame that was not recorded there, not even the copy of an earlier chunk that a changed length or
// distance makes deflate write out (a quiet battle's chunks differ in little but their hash).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>

#include "replay/playback.h"
#include "replay/recording.h"
#include "replay/replay_codec.h"
#include "replay/replay_file.h"
#include "replay/replay_tail.h"
#include "replay/state_hash.h"
#include "snapshot/snapshot.h"
#include "support/fed_battle.h"
#include "support/whole_run.h"

namespace fs = std::filesystem;
using namespace replay;

namespace {

constexpr int RULES = BATTLE_RULES_VERSION;

// An Ultra battle of about 200 s as the game records it: swarms launched with several strategies, a
// drone selected, a pause, then quit from the menu. Recorded once for the test program.
const std::string& long_battle() {
    static const std::string bytes = [] {
        const Key q = keys::letter('q');
        std::vector<TimedKeysWindow::Hold> script = {{0.5, keys::Return},
                                                     {2.5, keys::Return},
                                                     {4.0, keys::letter('p')},
                                                     {4.5, keys::digit(2)},
                                                     {5.5, keys::F(2)},
                                                     {6.0, keys::Return},
                                                     {6.5, keys::letter('d')},
                                                     {8.0, keys::F(1)},
                                                     {9.0, keys::letter('p')},
                                                     {9.5, keys::digit(3)},
                                                     {60.0, keys::PauseAlt},
                                                     {64.0, keys::PauseAlt},
                                                     {80.0, keys::letter('p')},
                                                     {80.5, keys::digit(2)},
                                                     {150.0, keys::letter('p')},
                                                     {150.5, keys::digit(1)},
                                                     {200.0, q},
                                                     {200.5, keys::Return},
                                                     {202.0, keys::Return}};
        WholeRun r(script);
        if (r.run() != 0) throw std::runtime_error("the long battle did not run to its end");
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(replays_folder(r.dir.path() / ".velmora")))
            if (entry.path().extension() == ".replay") made.push_back(entry.path());
        if (made.size() != 1) throw std::runtime_error("the long battle left no replay");
        return read_text_file(made[0]);
    }();
    return bytes;
}

// What a reader makes of some bytes: why it refused them, or the frames it gave and how they ended.
struct Reading {
    bool opened = false;
    std::string refused;
    Header header;
    std::vector<Frame> frames;
    std::optional<Reader::End> end;
    std::string error;
    std::optional<Ending> ending;
};

Reading reading(std::string bytes) {
    Reading r;
    auto reader = Reader::from_bytes(std::move(bytes), RULES, r.refused);
    if (!reader) return r;
    r.opened = true;
    r.header = reader->header();
    while (const Frame* frame = reader->next()) r.frames.push_back(*frame);
    r.end = reader->end();
    r.error = reader->error();
    r.ending = reader->ending();
    return r;
}

bool is_prefix(const std::vector<Frame>& part, const std::vector<Frame>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// The bytes with the one at `at` changed by `flip`.
std::string changed(std::string bytes, std::size_t at, unsigned char flip) {
    bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ flip);
    return bytes;
}

// The first byte that the header needs: a file cut before it is refused, one cut after it reads.
std::size_t header_end(const std::string& bytes) {
    std::size_t low = codec::PREAMBLE_SIZE, high = bytes.size();
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (reading(bytes.substr(0, mid)).opened)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

std::string damaged_after(std::size_t frames) { return "corrupted data after frame " + std::to_string(frames); }

}  // namespace

TEST(ReplayReaderDamage, AChangedByteAnywhereCostsOnlyWhatFollowsIt) {
    const std::string& bytes = long_battle();
    const Reading whole = reading(bytes);
    ASSERT_TRUE(whole.opened) << whole.refused;
    ASSERT_EQ(whole.end, Reader::End::ending);
    ASSERT_GE(whole.frames.size(), 25u * 195) << "the battle ended early";
    const std::size_t head = header_end(bytes);
    ASSERT_LT(head, bytes.size() / 4) << "the header takes most of the file";

    // Every byte after the preamble (whose own checks come first), changed in one of four ways.
    std::vector<std::size_t> offsets;
    for (std::size_t at = codec::PREAMBLE_SIZE; at < bytes.size(); ++at) offsets.push_back(at);
    const unsigned char flips[] = {0x01, 0x80, 0xff, 0x10};

    int refused = 0, damaged = 0, unchanged = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t at = offsets[i];
        const unsigned char flip = flips[i % 4];
        SCOPED_TRACE("byte " + std::to_string(at) + " of " + std::to_string(bytes.size()) + " xor " +
                     std::to_string(flip));
        const Reading read = reading(changed(bytes, at, flip));
        // Bits that deflate skips (the padding after the header of a flush's empty block) or reads to
        // the same end (a code length of a code the block never uses) change nothing: the recorded
        // battle reads whole. Few of them, counted below.
        if (read.opened && read.end == Reader::End::ending && read.frames == whole.frames &&
            read.ending == whole.ending) {
            ++unchanged;
            continue;
        }
        const Reading cut = reading(bytes.substr(0, at));
        if (!cut.opened) {
            // The header is not whole before the damage.
            EXPECT_FALSE(read.opened);
            EXPECT_EQ(read.refused, "corrupted header");
            ++refused;
            continue;
        }
        ASSERT_TRUE(read.opened) << read.refused;
        EXPECT_EQ(read.header.files, whole.header.files);
        EXPECT_EQ(read.header.seed, whole.header.seed);
        EXPECT_TRUE(is_prefix(read.frames, whole.frames)) << "frames that were never recorded, or not there";
        EXPECT_GE(read.frames.size(), cut.frames.size()) << "lost whole chunks before the damage";
        EXPECT_EQ(read.end, Reader::End::corrupted);
        EXPECT_EQ(read.error, damaged_after(read.frames.size()));
        EXPECT_FALSE(read.ending);
        ++damaged;
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(damaged, 3000);
    EXPECT_LT(unchanged * 20, damaged);
}

namespace {

// Where the damage tests below change a byte: `count` places spread evenly over the file after its
// header, then its last byte (the stream's checksum).
std::vector<std::size_t> spread_offsets(const std::string& bytes, std::size_t count) {
    const std::size_t head = header_end(bytes);
    std::vector<std::size_t> offsets;
    for (std::size_t k = 0; k < count; ++k) offsets.push_back(head + 16 + (bytes.size() - head - 32) * k / count);
    offsets.push_back(bytes.size() - 1);
    return offsets;
}

}  // namespace

// --check-replay plays a damaged replay up to its damage and names the last frame it could play;
// one damaged in its header is refused as such.
TEST(ReplayReaderDamage, CheckReplayPlaysUpToTheDamage) {
    const std::string& bytes = long_battle();
    TempDir dir;
    const auto check = [&](const std::string& name, const std::string& file, std::string& err) {
        write_text_file(dir.path() / name, file);
        FakeClock clock;
        FakeSound sound;
        RecordingLogger game_log, scene_log;
        std::ostringstream out, errors;
        const int status = check_replay(dir.path() / name, {clock, sound, game_log, scene_log}, out, errors);
        err = errors.str();
        return status;
    };
    std::string err;
    ASSERT_EQ(check("whole.replay", bytes, err), 0) << err;

    const std::size_t in_header = header_end(bytes) / 2;
    EXPECT_EQ(check("header.replay", changed(bytes, in_header, 0x01), err), 1);
    EXPECT_EQ(err, "velmora: cannot replay " + (dir.path() / "header.replay").string() + ": corrupted header\n");

    for (const std::size_t at : spread_offsets(bytes, 12)) {
        SCOPED_TRACE("byte " + std::to_string(at) + " of " + std::to_string(bytes.size()));
        const std::string damaged = changed(bytes, at, 0x01);
        const std::size_t frames = reading(damaged).frames.size();
        EXPECT_GE(frames, reading(bytes.substr(0, at)).frames.size());
        const std::string name = "at" + std::to_string(at) + ".replay";
        EXPECT_EQ(check(name, damaged, err), 1);
        EXPECT_EQ(err, "velmora: cannot replay " + (dir.path() / name).string() + ": " + damaged_after(frames) + "\n");
    }
}

// After a crash, a damaged replay brings the battle restored from its checkpoint up to the last frame
// before the damage, where it stands as the battle played straight to that frame stands; damage
// before the checkpoint's frame leaves it at the checkpoint, and says so. Damage to the stream's
// checksum alone, after the game's last frame, costs the tail nothing: it reads no further.
TEST(ReplayReaderDamage, TheTailAfterACheckpointPlaysUpToTheDamage) {
    const std::string& bytes = long_battle();
    const Reading whole = reading(bytes);
    ASSERT_TRUE(whole.opened) << whole.refused;
    constexpr std::size_t CHECKPOINT = 1500;  // a minute into the battle
    ASSERT_GT(whole.frames.size(), 3 * CHECKPOINT);

    struct Case {
        std::size_t at;
        std::size_t frames;  // given by the damaged file
    };
    std::vector<Case> cases;
    for (const std::size_t at : spread_offsets(bytes, 6))
        cases.push_back({at, reading(changed(bytes, at, 0x01)).frames.size()});
    ASSERT_LT(cases[1].frames, CHECKPOINT) << "no damage before the checkpoint";
    ASSERT_GT(cases[4].frames, CHECKPOINT) << "no damage after the checkpoint";
    ASSERT_EQ(cases.back().frames, whole.frames.size());

    // The state of a battle with the keyboard of a loop that goes on from it, as the game makes one.
    const auto state_going_on = [](HeaderBattle& battle, double keyboard_last_event) {
        GameLoop going_on(battle.game, battle.window, battle.input, keyboard_last_event);
        return snapshot::take(battle.game);
    };
    // The battle played straight: its checkpoint, and its state after the frames each case gives.
    std::string checkpoint;
    std::map<std::size_t, std::string> straight;
    {
        HeaderBattle battle(whole.header, whole.header.seed);
        battle.begin();
        for (std::size_t k = 0; k <= whole.frames.size(); ++k) {
            if (k == CHECKPOINT) checkpoint = snapshot::pack(snapshot::take(battle.game));
            for (const Case& c : cases)
                if (c.frames == k) straight[k] = snapshot::take(battle.game);
            if (k < whole.frames.size()) battle.play(whole.frames[k]);
        }
    }

    for (const Case& c : cases) {
        SCOPED_TRACE("byte " + std::to_string(c.at) + " of " + std::to_string(bytes.size()) + ", damaged after frame " +
                     std::to_string(c.frames));
        HeaderBattle battle(whole.header, whole.header.seed + 7);
        ASSERT_EQ(battle.restore(checkpoint), "");
        std::string error;
        auto reader = Reader::from_bytes(changed(bytes, c.at, 0x01), RULES, error);
        ASSERT_TRUE(reader) << error;
        const TailPlayed played =
            play_replay_tail(battle.game, battle.window, *reader, CHECKPOINT, battle.loop.keyboard_last_event());
        EXPECT_FALSE(played.differs);
        if (c.frames < CHECKPOINT) {
            EXPECT_FALSE(played.whole);
            EXPECT_EQ(played.frames, 0);
            EXPECT_EQ(played.why,
                      "the replay is damaged after frame " + std::to_string(c.frames) + ", before the checkpoint");
            continue;
        }
        EXPECT_EQ(played.frames, static_cast<long long>(c.frames - CHECKPOINT));
        if (c.frames == whole.frames.size()) {
            EXPECT_TRUE(played.whole) << played.why;
        } else {
            EXPECT_FALSE(played.whole);
            EXPECT_EQ(played.why, "the replay is damaged after frame " + std::to_string(c.frames));
        }
        EXPECT_TRUE(state_going_on(battle, played.keyboard_last_event) == straight.at(c.frames))
            << "the battle does not stand where the recorded one stood";
    }
}
