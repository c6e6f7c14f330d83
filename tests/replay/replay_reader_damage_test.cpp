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
        // Bits that deflate skips (the padding after the header of a flush's empty block, in the
        // high bits of its byte) change nothing.
        if (read.opened && read.end == Reader::End::ending && read.frames == whole.frames &&
            read.ending == whole.ending) {
            EXPECT_EQ(flip & 1, 0) << "a changed low bit, which deflate always reads, went unnoticed";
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
