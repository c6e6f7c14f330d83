// Reading a replay frame by frame: the reader gives the frames one at a time and says how they
// ended, goes back to the start, refuses a frame that holds a key twice and a replay that holds too
// many keys in all, and reads a file that a power cut left with zeros at its end up to the cut.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>

#include "replay/recording.h"
#include "replay/replay_codec.h"
#include "replay/replay_file.h"
#include "snapshot/snapshot.h"
#include "support/crafted_replays.h"
#include "support/fakes.h"
#include "support/replay_streams.h"

using namespace replay;

namespace {

constexpr int RULES = BATTLE_RULES_VERSION;

std::filesystem::path recorded_game(const std::string& name) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/replay/games" / (name + ".replay");
}

std::vector<Frame> stream_frames(std::size_t count) {
    BattleStream stream(BattleStream::MouseUse::pixels, 7);
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < count; ++i) frames.push_back(stream.next());
    return frames;
}

// Writes the frames through the game's writer, finished with `ending` if there is one, and answers
// the file's bytes.
std::string written(const std::filesystem::path& path, const std::vector<Frame>& frames,
                    const std::optional<Ending>& ending) {
    std::string error;
    auto writer = Writer::create(path, BattleStream::header(), error);
    EXPECT_TRUE(writer) << error;
    if (!writer) return {};
    for (const Frame& frame : frames) EXPECT_TRUE(writer->add_frame(frame));
    if (ending) {
        EXPECT_TRUE(writer->finish(*ending));
    }
    writer.reset();
    return read_text_file(path);
}

// Every frame the reader gives until it gives none.
std::vector<Frame> rest_of(Reader& reader) {
    std::vector<Frame> frames;
    while (const Frame* frame = reader.next()) frames.push_back(*frame);
    return frames;
}

std::string frame_chunk(const std::vector<Frame>& frames, std::uint64_t& wall_bits) {
    std::string content;
    codec::Encoder(content).varint(frames.size());
    for (const Frame& frame : frames) codec::encode_frame(frame, wall_bits, content);
    return codec::chunk(codec::ChunkType::frames, content);
}

std::string deflated(const std::string& raw) {
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                        raw.size(), 6),
              Z_OK);
    out.resize(size);
    return out;
}

// The start of a zlib stream of `raw`, flushed but not finished, as a writer leaves it when it is
// killed.
std::string flushed(const std::string& raw) {
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
    std::string out(compressBound(raw.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_SYNC_FLUSH), Z_OK);
    EXPECT_EQ(zs.avail_in, 0u);
    out.resize(out.size() - zs.avail_out);
    deflateEnd(&zs);
    return out;
}

// A finished replay of the battle stream's header and these frames, put together by hand.
std::string replay_of(const std::vector<Frame>& frames) {
    const Header header = BattleStream::header();
    std::uint64_t wall_bits = codec::bits_of(header.start_time);
    std::string raw = codec::chunk(codec::ChunkType::header, codec::encode_header(header));
    raw += frame_chunk(frames, wall_bits);
    raw += codec::chunk(codec::ChunkType::ending,
                        codec::encode_ending({static_cast<long long>(frames.size()), Outcome::quit, 1}));
    std::string out(codec::MAGIC);
    codec::Encoder(out).u32(FORMAT_VERSION);
    return out + deflated(raw);
}

}  // namespace

TEST(ReplayReader, GivesTheFramesOneAtATimeAndSaysHowTheyEnded) {
    TempDir dir;
    const std::vector<Frame> frames = stream_frames(60);
    const Ending ending{60, Outcome::won, 0x1234};
    const std::string finished = written(dir.path() / "finished.replay", frames, ending);
    const std::string unfinished = written(dir.path() / "unfinished.replay", frames, std::nullopt);
    // The second chunk of frames (26 to 50) with a wrong CRC.
    std::string damaged(codec::MAGIC);
    {
        codec::Encoder(damaged).u32(FORMAT_VERSION);
        std::uint64_t wall_bits = codec::bits_of(BattleStream::header().start_time);
        std::string raw = codec::chunk(codec::ChunkType::header, codec::encode_header(BattleStream::header()));
        raw += frame_chunk({frames.begin(), frames.begin() + 25}, wall_bits);
        std::string second = frame_chunk({frames.begin() + 25, frames.begin() + 50}, wall_bits);
        second.back() = static_cast<char>(second.back() ^ 1);
        raw += second + frame_chunk({frames.begin() + 50, frames.end()}, wall_bits);
        raw += codec::chunk(codec::ChunkType::ending, codec::encode_ending(ending));
        damaged += deflated(raw);
    }
    const struct {
        const char* what;
        std::string bytes;
        std::size_t frames;
        Reader::End end;
        std::string error;
    } cases[] = {
        {"finished", finished, 60, Reader::End::ending, ""},
        {"unfinished", unfinished, 60, Reader::End::cut, ""},
        {"damaged in its second chunk", damaged, 25, Reader::End::corrupted, "corrupted data after frame 25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto reader = Reader::from_bytes(c.bytes, RULES, error);
        ASSERT_TRUE(reader) << error;
        EXPECT_EQ(reader->header().files, BattleStream::header().files);
        EXPECT_EQ(reader->frames_read(), 0);
        EXPECT_FALSE(reader->end()) << "the end is known before the frames are read";
        const std::vector<Frame> read = rest_of(*reader);
        EXPECT_EQ(read, std::vector<Frame>(frames.begin(), frames.begin() + static_cast<long>(c.frames)));
        EXPECT_EQ(reader->frames_read(), static_cast<long long>(c.frames));
        EXPECT_EQ(reader->end(), c.end);
        EXPECT_EQ(reader->error(), c.error);
        EXPECT_EQ(reader->ending(), c.end == Reader::End::ending ? std::optional<Ending>(ending) : std::nullopt);
        EXPECT_EQ(reader->next(), nullptr) << "a frame after the end";
    }
}

// The reader owns its file: it reads on, and from the start again, after the file's name is gone.
TEST(ReplayReader, GoesBackToTheFirstFrameAtAnyTime) {
    TempDir dir;
    const auto path = dir.path() / "a.replay";
    const std::vector<Frame> frames = stream_frames(130);
    written(path, frames, Ending{130, Outcome::lost, 9});
    std::string error;
    auto reader = Reader::open(path, RULES, error);
    ASSERT_TRUE(reader) << error;
    ASSERT_EQ(::unlink(path.c_str()), 0);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(*reader->next(), frames[i]) << i;
    ASSERT_TRUE(reader->rewind(error)) << error;
    EXPECT_EQ(reader->frames_read(), 0);
    EXPECT_FALSE(reader->end());
    EXPECT_EQ(rest_of(*reader), frames);
    EXPECT_EQ(reader->end(), Reader::End::ending);
    ASSERT_TRUE(reader->rewind(error)) << error;
    EXPECT_FALSE(reader->ending()) << "the ending is known before the frames are read again";
    EXPECT_EQ(rest_of(*reader), frames);
    EXPECT_EQ(reader->ending(), (Ending{130, Outcome::lost, 9}));
    // A header handed over is read again by going back.
    EXPECT_EQ(reader->take_header().files, BattleStream::header().files);
    EXPECT_TRUE(reader->header().files.empty());
    ASSERT_TRUE(reader->rewind(error)) << error;
    EXPECT_EQ(reader->header().files, BattleStream::header().files);
    EXPECT_EQ(rest_of(*reader), frames);

    // A file that can no longer be read from its start gives no frame more.
    written(dir.path() / "b.replay", frames, std::nullopt);
    reader = Reader::open(dir.path() / "b.replay", RULES, error);
    ASSERT_TRUE(reader) << error;
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(reader->next());
    ASSERT_EQ(::truncate((dir.path() / "b.replay").c_str(), 10), 0);
    EXPECT_FALSE(reader->rewind(error));
    EXPECT_EQ(error, "cut off in its header");
    EXPECT_EQ(reader->next(), nullptr);
    EXPECT_EQ(reader->end(), Reader::End::corrupted);
}

// The recorder notes each key once; a frame that names one twice (a file made to fill memory with
// keys) is refused, by the reader and by the writer alike.
TEST(ReplayReader, AFrameHoldsEachKeyOnce) {
    std::vector<Key> distinct;
    for (Key k = 0; k < static_cast<Key>(codec::MAX_KEYS); ++k) distinct.push_back(1000 + k);
    std::vector<Key> last_again = distinct;
    last_again.back() = distinct.front();
    const struct {
        const char* what;
        std::vector<Key> keys;
        bool taken;
    } cases[] = {
        {"two keys", {'a', keys::Up}, true},
        {"64 keys", distinct, true},
        {"one key twice", {' ', ' '}, false},
        {"a key again after another", {'a', 'b', 'a'}, false},
        {"64 times the same key", std::vector<Key>(codec::MAX_KEYS, ' '), false},
        {"the first of 64 keys again last", last_again, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Frame> frames = stream_frames(10);
        frames[3].keys = c.keys;
        const ReadResult result = read_bytes(replay_of(frames), RULES);
        EXPECT_EQ(result.replay.has_value(), c.taken) << result.error;
        if (!c.taken) {
            EXPECT_EQ(result.error, "corrupted data after frame 0");
        }
        std::string error;
        std::filesystem::remove(dir.path() / "a.replay");
        auto writer = Writer::create(dir.path() / "a.replay", BattleStream::header(), error);
        ASSERT_TRUE(writer) << error;
        EXPECT_EQ(writer->add_frame(frames[3]), c.taken);
    }
}

// Four keys in every frame of a day, in all: one key more, and the replay is damaged after the last
// chunk within the bound. The frames before it are given.
TEST(ReplayReader, TheKeysOfAllFramesAreBounded) {
    Frame frame;
    frame.dt_ms = 40;
    for (Key k = 0; k < static_cast<Key>(codec::MAX_KEYS); ++k) frame.keys.push_back(1000 + k);
    const std::uint64_t within = codec::MAX_TOTAL_KEYS / codec::MAX_KEYS;
    ASSERT_EQ(within % 25, 0u);
    for (const std::uint64_t count : {within, within + 1}) {
        SCOPED_TRACE(std::to_string(count) + " frames of 64 keys");
        std::string error;
        auto reader = Reader::from_bytes(
            crafted::repeated_frames(BattleStream::header(), {}, frame, count, 25, std::nullopt), RULES, error);
        ASSERT_TRUE(reader) << error;
        std::uint64_t keys = 0;
        while (const Frame* read = reader->next()) keys += read->keys.size();
        if (count == within) {
            EXPECT_EQ(reader->end(), Reader::End::cut);
            EXPECT_EQ(keys, codec::MAX_TOTAL_KEYS);
        } else {
            EXPECT_EQ(reader->end(), Reader::End::corrupted);
            EXPECT_EQ(reader->error(), "too many keys after frame " + std::to_string(within));
            EXPECT_EQ(reader->frames_read(), static_cast<long long>(within));
        }
    }
}

namespace {

// How a replay reads whole: its frames and ending, or the reason it is refused.
struct Reading {
    std::vector<Frame> frames;
    std::optional<Ending> ending;
    std::string error;
    bool operator==(const Reading&) const = default;
};

Reading reading(std::string_view bytes) {
    ReadResult result = read_bytes(bytes, RULES);
    if (!result.replay) return {{}, std::nullopt, result.error};
    return {std::move(result.replay->frames), result.replay->ending, ""};
}

std::ostream& operator<<(std::ostream& out, const Reading& r) {
    return out << r.frames.size() << " frames, " << (r.ending ? "an ending" : "no ending") << ", error \"" << r.error
               << "\"";
}

}  // namespace

// A file system may extend a file and never write its last block: the file ends in zeros, after its
// data or over its tail. Such a file reads as the file cut where its zeros start: every whole chunk
// before them, with the ending when it was written.
TEST(ReplayReader, ZerosAPowerCutLeftAtTheEndReadAsTheCutTheyAre) {
    for (const std::string game : {"ultra_minute", "drawn_path"}) {
        SCOPED_TRACE(game);
        const std::string bytes = read_text_file(recorded_game(game));
        const Reading whole = reading(bytes);
        ASSERT_EQ(whole.error, "");
        ASSERT_TRUE(whole.ending);
        const std::string zeros(4096, '\0');
        const std::size_t two_thirds = bytes.size() * 2 / 3;
        const Reading cut = reading(bytes.substr(0, two_thirds));
        ASSERT_EQ(cut.error, "");
        ASSERT_GT(cut.frames.size(), 0u);
        ASSERT_LT(cut.frames.size(), whole.frames.size());
        EXPECT_EQ(reading(bytes + zeros), whole) << "4096 zeros after a finished replay";
        EXPECT_EQ(reading(bytes.substr(0, two_thirds) + zeros), cut) << "4096 zeros after a replay cut short";
        // Zeros over the tail, from the last byte to all but the header: as cut where they start.
        for (std::size_t zeroed = 1; zeroed < bytes.size() - 100; zeroed = zeroed * 3 + 1) {
            std::string overwritten = bytes;
            std::fill(overwritten.end() - static_cast<long>(zeroed), overwritten.end(), '\0');
            EXPECT_EQ(reading(overwritten), reading(bytes.substr(0, bytes.size() - zeroed)))
                << zeroed << " bytes of the tail zeroed";
            EXPECT_EQ(reading(overwritten + zeros), reading(bytes.substr(0, bytes.size() - zeroed)))
                << zeroed << " bytes of the tail zeroed, and 4096 zeros after";
        }
        // Zeros that do not end the file are damage like any other.
        EXPECT_EQ(reading(bytes + zeros + "x").error,
                  "corrupted data after frame " + std::to_string(whole.frames.size()));
        std::string zeros_inside = bytes;
        std::fill(zeros_inside.begin() + static_cast<long>(two_thirds),
                  zeros_inside.begin() + static_cast<long>(two_thirds) + 8, '\0');
        EXPECT_NE(reading(zeros_inside).error, "") << "eight zeros inside the stream";
    }
}

// The stream's own checksum may end in zero bytes: such a file is whole, and stays whole with zeros
// after it.
TEST(ReplayReader, AFinishedReplayThatEndsInAZeroByteIsWhole) {
    TempDir dir;
    const std::vector<Frame> frames = stream_frames(30);
    std::string bytes;
    std::uint64_t hash = 0;
    for (; hash < 10000; ++hash) {
        std::filesystem::remove(dir.path() / "a.replay");
        bytes = written(dir.path() / "a.replay", frames, Ending{30, Outcome::won, hash});
        if (bytes.back() == '\0') break;
    }
    ASSERT_EQ(bytes.back(), '\0') << "no final hash gave a checksum that ends in a zero byte";
    const Reading expected{frames, Ending{30, Outcome::won, hash}, ""};
    EXPECT_EQ(reading(bytes), expected);
    EXPECT_EQ(reading(bytes + std::string(4096, '\0')), expected);
}

// While a continued battle's snapshot comes, a chunk that is no snapshot chunk, or would hold more
// of it than the header said, is damage as soon as its type and length are read: the reader does not
// decompress the megabytes that its length claims to find so. Cut inside a chunk that fits, the file
// is cut off in its header.
TEST(ReplayReader, AChunkThatDoesNotFitTheSnapshotIsDamageAtOnce) {
    Header header = BattleStream::header();
    header.snapshot.assign(1000, 's');
    const std::string head = codec::chunk(codec::ChunkType::header, codec::encode_header(header));
    // The start of a chunk: its type, its length and 100 bytes of its content.
    const auto started = [](codec::ChunkType type, std::uint32_t length) {
        std::string bytes(1, static_cast<char>(type));
        codec::Encoder(bytes).u32(length);
        return bytes + std::string(100, 's');
    };
    const struct {
        const char* what;
        std::string chunk;
        std::string refused;
    } cases[] = {
        {"more than the snapshot's rest", started(codec::ChunkType::snapshot, 2u << 20), "corrupted header"},
        {"one byte more than it", started(codec::ChunkType::snapshot, 1001), "corrupted header"},
        {"frames in its place", started(codec::ChunkType::frames, 500), "corrupted header"},
        {"all of it", started(codec::ChunkType::snapshot, 1000), "cut off in its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes(codec::MAGIC);
        codec::Encoder(bytes).u32(FORMAT_VERSION);
        bytes += flushed(head + c.chunk);
        std::string error;
        EXPECT_FALSE(Reader::from_bytes(bytes, RULES, error));
        EXPECT_EQ(error, c.refused);
    }
}

// A continued battle's snapshot may be as big as the packed file of the biggest state a battle may
// hold (snapshot::MAX_STATE) where none of it compresses, and no bigger.
TEST(ReplayReader, TheSnapshotIsBoundedByTheBiggestStateOfABattle) {
    // The state in its chunks with their headers, compressed, after the snapshot's own preamble.
    const std::uint64_t most_packed = 12 + compressBound(static_cast<uLong>(snapshot::MAX_STATE + 4096));
    ASSERT_LE(most_packed, codec::MAX_SNAPSHOT);
    // A header chunk's content that claims a snapshot of `size` bytes.
    const auto claiming = [](std::uint64_t size) {
        std::string content = codec::encode_header(BattleStream::header());
        content.pop_back();  // the snapshot's size, 0
        codec::Encoder(content).varint(size);
        return content;
    };
    for (const std::uint64_t size : {most_packed, codec::MAX_SNAPSHOT}) {
        Header header;
        std::uint64_t snapshot_size = 0;
        std::string problem;
        EXPECT_TRUE(codec::decode_header(claiming(size), header, snapshot_size, problem)) << size << ": " << problem;
        EXPECT_EQ(snapshot_size, size);
    }
    Header header;
    std::uint64_t snapshot_size = 0;
    std::string problem;
    EXPECT_FALSE(codec::decode_header(claiming(codec::MAX_SNAPSHOT + 1), header, snapshot_size, problem));
    EXPECT_EQ(problem, "the snapshot is too big");
}
