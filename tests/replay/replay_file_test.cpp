// The replay file: what is written reads back bit for bit, a file cut anywhere or damaged anywhere
// reads as far as it is whole or is refused with a reason, and a full disk stops the writing
// cleanly.

#include "replay/replay_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "replay/recording.h"
#include "replay/replay_codec.h"
#include "support/fakes.h"
#include "support/replay_streams.h"

using namespace replay;

namespace {

constexpr int RULES = BATTLE_RULES_VERSION;

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A header with every field set and doubles that only read back right bit for bit.
Header varied_header() {
    Header header = BattleStream::header();
    header.rules_version = RULES;
    header.start_time = 0.1 + 0.2;  // 0.30000000000000004
    header.keyboard_last_event = -0.0;
    header.seed = std::numeric_limits<std::uint64_t>::max();
    // A NUL inside the text, and bytes after it.
    static constexpr char text[] = "{\"name\": \"Schw\xc3\xa4rmer 2\"}\0tail";
    header.files.emplace_back("drones/Schwärmer 2.json", std::string(text, sizeof text - 1));
    return header;
}

// Frames with every feature: keys (also negative and large codes), the mouse (also negative,
// -0.0 and the smallest subnormal), pause, quit, hashes, time steps from 0 to an hour, and wall times
// that go back, jump far and change sign.
std::vector<Frame> varied_frames(std::size_t count) {
    std::mt19937 random(42);
    std::vector<Frame> frames;
    double wall = 1e-300;
    for (std::size_t i = 0; i < count; ++i) {
        Frame frame;
        frame.dt_ms = i % 17 == 0 ? 0 : (i % 31 == 0 ? 3'600'000 : 40 + static_cast<int>(random() % 3));
        wall += i % 13 == 5 ? -0.0173 : 0.04 + (static_cast<double>(random() % 1000) - 500) * 1e-6;
        if (i % 29 == 7) wall = -wall * 1e5;
        frame.wall_time = wall;
        frame.paused = i % 7 == 3;
        frame.quit = i + 1 == count;
        if (i % 5 == 1) frame.keys = {'a', keys::Up, -7, std::numeric_limits<Key>::min()};
        if (i % 9 == 2) frame.keys = {std::numeric_limits<Key>::max()};
        if (i % 4 == 0)
            frame.mouse = MouseSample{i % 8 == 0, i % 3 == 0 ? -0.0 : -12.25 * static_cast<double>(i),
                                      i % 11 == 0 ? std::numeric_limits<double>::denorm_min() : 1e300};
        if (i % 25 == 24) frame.state_hash = 0x8000000000000001ull * i;
        if (i % 6 == 4) frame.state_hash = 0;
        frames.push_back(frame);
    }
    return frames;
}

void expect_same_header(const Header& read, const Header& written) {
    EXPECT_EQ(read.format_version, FORMAT_VERSION);
    EXPECT_EQ(read.program_version, written.program_version);
    EXPECT_EQ(read.rules_version, written.rules_version);
    EXPECT_EQ(read.edition, written.edition);
    EXPECT_EQ(read.display_width, written.display_width);
    EXPECT_EQ(read.display_height, written.display_height);
    EXPECT_EQ(read.seed, written.seed);
    EXPECT_EQ(codec::bits_of(read.start_time), codec::bits_of(written.start_time));
    EXPECT_EQ(codec::bits_of(read.keyboard_last_event), codec::bits_of(written.keyboard_last_event));
    EXPECT_EQ(read.files, written.files);
    EXPECT_TRUE(read.snapshot == written.snapshot)
        << "a snapshot of " << read.snapshot.size() << " bytes, written " << written.snapshot.size();
}

bool is_prefix(const std::vector<Frame>& part, const std::vector<Frame>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Writes a replay of these frames, finished with `ending` if there is one, and returns its bytes.
// `offsets` gets the file's size after the header and after each frame.
std::string write_replay(const std::filesystem::path& path, const Header& header, const std::vector<Frame>& frames,
                         const std::optional<Ending>& ending, std::vector<std::uint64_t>* offsets = nullptr) {
    std::string error;
    auto writer = Writer::create(path, header, error);
    EXPECT_TRUE(writer) << error;
    if (!writer) return {};
    if (offsets) offsets->push_back(writer->bytes_written());
    for (const Frame& frame : frames) {
        EXPECT_TRUE(writer->add_frame(frame));
        if (offsets) offsets->push_back(writer->bytes_written());
    }
    if (ending) {
        EXPECT_TRUE(writer->finish(*ending));
    }
    EXPECT_FALSE(writer->failed()) << writer->error();
    writer.reset();
    return file_bytes(path);
}

// A zlib stream of these bytes, for files the writer would never make.
std::string deflated(const std::string& raw) {
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                        raw.size(), 6),
              Z_OK);
    out.resize(size);
    return out;
}

std::string preamble(std::uint32_t version = FORMAT_VERSION) {
    std::string out(codec::MAGIC);
    codec::Encoder(out).u32(version);
    return out;
}

std::string frames_chunk(const std::vector<Frame>& frames, std::uint64_t& wall_bits) {
    std::string content;
    codec::Encoder(content).varint(frames.size());
    for (const Frame& frame : frames) codec::encode_frame(frame, wall_bits, content);
    return codec::chunk(codec::ChunkType::frames, content);
}

}  // namespace

TEST(ReplayFile, ReadsBackHeaderFramesAndEndingBitForBit) {
    TempDir dir;
    const Header header = varied_header();
    const std::vector<Frame> frames = varied_frames(260);
    const Ending ending{260, Outcome::won, 0xfedcba9876543210ull};
    const std::string bytes = write_replay(dir.path() / "a.replay", header, frames, ending);

    for (const ReadResult& result : {read_file(dir.path() / "a.replay", RULES), read_bytes(bytes, RULES)}) {
        ASSERT_TRUE(result.replay) << result.error;
        EXPECT_EQ(result.error, "");
        expect_same_header(result.replay->header, header);
        ASSERT_EQ(result.replay->frames.size(), frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(result.replay->frames[i], frames[i]) << "frame " << i;
        EXPECT_EQ(result.replay->ending, ending);
    }
}

// A continued battle's snapshot: incompressible bytes (as a packed snapshot is) over three chunks,
// read back whole, frames after it; cut anywhere in it, the file is refused as cut off in its header.
TEST(ReplayFile, AContinuedBattlesSnapshotReadsBackWholeAcrossItsChunks) {
    TempDir dir;
    Header header = varied_header();
    std::mt19937_64 random(7);
    header.snapshot.resize((9u << 20) + 3);
    for (char& byte : header.snapshot) byte = static_cast<char>(random());
    const std::vector<Frame> frames = varied_frames(60);
    std::vector<std::uint64_t> offsets;
    const std::string bytes =
        write_replay(dir.path() / "a.replay", header, frames, Ending{60, Outcome::won, 1}, &offsets);
    ASSERT_GT(offsets.front(), header.snapshot.size());

    const ReadResult whole = read_bytes(bytes, RULES);
    ASSERT_TRUE(whole.replay) << whole.error;
    expect_same_header(whole.replay->header, header);
    EXPECT_EQ(whole.replay->frames, frames);
    for (std::uint64_t cut : {std::uint64_t{40}, offsets.front() / 3, offsets.front() / 2, offsets.front() * 9 / 10}) {
        const ReadResult result = read_bytes(std::string_view(bytes).substr(0, cut), RULES);
        EXPECT_FALSE(result.replay) << "cut at " << cut;
        EXPECT_EQ(result.error, "cut off in its header") << "cut at " << cut;
    }
}

// What a snapshot's chunks may not do: claim more than the file holds or than any battle takes,
// bring more bytes than the header said, come without a snapshot in the header, or leave the
// snapshot short when the frames begin.
TEST(ReplayFile, RefusesSnapshotsThatDoNotAddUp) {
    Header header = BattleStream::header();
    header.rules_version = RULES;
    auto file = [&](std::uint64_t claimed, const std::vector<std::string>& pieces, bool frames_after) {
        Header claiming = header;
        claiming.snapshot.assign(claimed, 's');
        std::string stream = codec::chunk(codec::ChunkType::header, codec::encode_header(claiming));
        for (const std::string& piece : pieces) stream += codec::chunk(codec::ChunkType::snapshot, piece);
        std::uint64_t wall_bits = codec::bits_of(header.start_time);
        if (frames_after) {
            stream += frames_chunk(varied_frames(3), wall_bits);
            stream += codec::chunk(codec::ChunkType::ending, codec::encode_ending(Ending{3, Outcome::quit, 0}));
        }
        return preamble() + deflated(stream);
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    const std::string megabyte(1u << 20, 's');
    const Case cases[] = {
        {"more than the file", file(1u << 20, {}, false), "cut off in its header"},
        {"more than any battle", file(codec::MAX_SNAPSHOT + 1, {}, false), "bad header: the snapshot is too big"},
        {"more bytes than said", file(10, {"0123456789a"}, true), "corrupted header"},
        {"a snapshot chunk without a snapshot", file(0, {"0123"}, true), "corrupted data after frame 0"},
        {"frames before the snapshot is whole", file(10, {"01234"}, true), "corrupted header"},
    };
    for (const Case& c : cases) {
        const ReadResult result = read_bytes(c.bytes, RULES);
        EXPECT_FALSE(result.replay) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
    }
    // The same snapshot in two pieces is whole, and the frames follow.
    const ReadResult two = read_bytes(file(10, {"01234", "56789"}, true), RULES);
    ASSERT_TRUE(two.replay) << two.error;
    EXPECT_EQ(two.replay->header.snapshot, "0123456789");
    EXPECT_EQ(two.replay->frames.size(), 3u);
}

// A snapshot whose bytes shrink in the file's stream (a packed snapshot of a big battle does a
// little) is bigger than the file that holds it, and is read whole.
TEST(ReplayFile, ASnapshotBiggerThanItsFileReads) {
    Header header = BattleStream::header();
    header.rules_version = RULES;
    header.snapshot.resize(300u << 10);
    std::mt19937 random(5);
    for (char& byte : header.snapshot) byte = static_cast<char>('a' + random() % 4);
    TempDir dir;
    const std::string bytes =
        write_replay(dir.path() / "a.replay", header, varied_frames(3), Ending{3, Outcome::quit, 0});
    ASSERT_LT(bytes.size(), header.snapshot.size());
    const ReadResult read = read_bytes(bytes, RULES);
    ASSERT_TRUE(read.replay) << read.error;
    expect_same_header(read.replay->header, header);
    EXPECT_EQ(read.replay->frames.size(), 3u);
}

TEST(ReplayFile, EqualityOfFramesIsBitForBit) {
    Frame a, b;
    a.wall_time = 0.0;
    b.wall_time = -0.0;
    EXPECT_FALSE(a == b);
    b.wall_time = 0.0;
    EXPECT_TRUE(a == b);
    a.mouse = MouseSample{false, 1, 2};
    EXPECT_FALSE(a == b);
    b.mouse = MouseSample{true, 1, 2};
    EXPECT_FALSE(a == b);
}

TEST(ReplayFile, FramesReachTheFileEvery25FramesOrOnceASecondOfWallTime) {
    TempDir dir;
    const auto path = dir.path() / "a.replay";
    std::string error;
    auto writer = Writer::create(path, BattleStream::header(), error);
    ASSERT_TRUE(writer) << error;
    auto frames_on_disk = [&] {
        ReadResult result = read_file(path, RULES);
        EXPECT_TRUE(result.replay) << result.error;
        return result.replay ? result.replay->frames.size() : 0;
    };
    EXPECT_EQ(frames_on_disk(), 0u);
    // 0.039 s apart: the 25th frame, 0.936 s after the first, closes the chunk.
    Frame frame;
    frame.wall_time = 100;
    for (int i = 1; i <= 24; ++i, frame.wall_time += 0.039) writer->add_frame(frame);
    EXPECT_EQ(frames_on_disk(), 0u);
    writer->add_frame(frame);
    EXPECT_EQ(frames_on_disk(), 25u);
    // Slow frames: one a full second after the last written frame closes a chunk by itself.
    frame.wall_time += 0.6;
    writer->add_frame(frame);
    EXPECT_EQ(frames_on_disk(), 25u);
    frame.wall_time += 0.4 + 0.039 * 1e-9;
    writer->add_frame(frame);
    EXPECT_EQ(frames_on_disk(), 27u);
    // A quit path that forgets finish still leaves every frame.
    frame.wall_time += 0.01;
    writer->add_frame(frame);
    writer.reset();
    ReadResult result = read_file(path, RULES);
    ASSERT_TRUE(result.replay) << result.error;
    EXPECT_EQ(result.replay->frames.size(), 28u);
    EXPECT_FALSE(result.replay->ending);
}

// Cut at every byte: inside the header the file is refused; after it, the reader gives the frames of
// every whole chunk before the cut, and never an ending unless the whole stream is there.
TEST(ReplayFile, AFileCutAtAnyByteReadsEveryWholeChunkBeforeTheCut) {
    TempDir dir;
    const std::vector<Frame> frames = varied_frames(80);
    std::vector<std::uint64_t> offsets;
    const std::string bytes =
        write_replay(dir.path() / "a.replay", varied_header(), frames, Ending{80, Outcome::lost, 5}, &offsets);
    const std::uint64_t header_end = offsets.front();
    ASSERT_GT(offsets.back(), header_end) << "the frames span several chunks";
    bool header_read = false;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
        const ReadResult result = read_bytes(std::string_view(bytes).substr(0, cut), RULES);
        // Up to the end of the header's chunk (a few bytes before the flush that ends it) the file
        // is refused; from there on it reads.
        if (!result.replay) {
            EXPECT_FALSE(header_read);
            EXPECT_LT(cut, header_end);
            EXPECT_EQ(result.error, cut == 0 ? "empty file" : "cut off in its header");
            continue;
        }
        header_read = true;
        expect_same_header(result.replay->header, varied_header());
        const std::vector<Frame>& read = result.replay->frames;
        EXPECT_TRUE(is_prefix(read, frames));
        // Every frame the writer had flushed by the time its file was no longer than the cut is there:
        // offsets[k] is the size after frame k, and the first frame to reach a size wrote it.
        const auto within = std::upper_bound(offsets.begin(), offsets.end(), static_cast<std::uint64_t>(cut));
        if (within != offsets.begin()) {
            const auto flushed = std::lower_bound(offsets.begin(), offsets.end(), *(within - 1)) - offsets.begin();
            EXPECT_GE(read.size(), static_cast<std::size_t>(flushed));
        }
        if (result.replay->ending) {
            EXPECT_EQ(read.size(), frames.size());
        }
    }
    EXPECT_TRUE(header_read);
}

// Every byte changed in three ways, in a finished replay and in one a kill left without its ending.
// The reader refuses the file or gives back what was written: all of it when the stream was finished
// (its checksum covers everything), a prefix of the frames when it was not (a changed byte may make
// a chunk look cut off, mostly the last); it never crashes and never gives other frames or values.
TEST(ReplayFile, AChangedByteIsRefusedOrChangesNothing) {
    TempDir dir;
    const Header header = varied_header();
    const std::vector<Frame> frames = varied_frames(60);
    for (const std::optional<Ending> ending :
         {std::optional<Ending>(Ending{60, Outcome::quit, 77}), std::optional<Ending>()}) {
        SCOPED_TRACE(ending ? "finished" : "unfinished");
        const auto path = dir.path() / (ending ? "finished.replay" : "unfinished.replay");
        std::vector<std::uint64_t> offsets;
        const std::string bytes = write_replay(path, header, frames, ending, &offsets);
        // The frames in the file before the last chunk, which the writer's destructor or finish wrote.
        const auto before_last = static_cast<std::size_t>(
            std::lower_bound(offsets.begin(), offsets.end(), offsets.back()) - offsets.begin());
        ASSERT_GT(before_last, 0u);
        int refused = 0, unchanged = 0, looks_cut = 0;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            for (unsigned char flip : {0x01, 0x80, 0xff}) {
                SCOPED_TRACE("byte " + std::to_string(at) + " xor " + std::to_string(flip));
                std::string changed = bytes;
                changed[at] = static_cast<char>(changed[at] ^ flip);
                const ReadResult result = read_bytes(changed, RULES);
                if (!result.replay) {
                    EXPECT_NE(result.error, "");
                    ++refused;
                    continue;
                }
                expect_same_header(result.replay->header, header);
                if (ending) {
                    EXPECT_EQ(result.replay->frames, frames);
                } else {
                    EXPECT_TRUE(is_prefix(result.replay->frames, frames));
                    // A changed length of a chunk whose bytes then reach the file's end makes that
                    // chunk look cut off, as a kill would leave it: rare, and never other frames.
                    if (result.replay->frames.size() < before_last) ++looks_cut;
                }
                EXPECT_EQ(result.replay->ending, ending);
                ++unchanged;
            }
        }
        EXPECT_GT(refused, 10 * unchanged);
        EXPECT_LT(100 * looks_cut, refused);
    }
}

TEST(ReplayFile, DamageAfterTheHeaderNamesTheLastWholeFrame) {
    const std::vector<Frame> frames = varied_frames(60);
    std::uint64_t wall_bits = codec::bits_of(varied_header().start_time);
    const std::string head = codec::chunk(codec::ChunkType::header, codec::encode_header(varied_header()));
    const std::string first = frames_chunk({frames.begin(), frames.begin() + 25}, wall_bits);
    const std::string second = frames_chunk({frames.begin() + 25, frames.end()}, wall_bits);
    const std::string ending = codec::chunk(codec::ChunkType::ending, codec::encode_ending({60, Outcome::won, 1}));
    std::string bad_crc = second;
    bad_crc.back() = static_cast<char>(bad_crc.back() ^ 1);
    std::string bad_value = codec::chunk(codec::ChunkType::frames, std::string("\x01\x40\x28\x00", 4));  // flag 0x40
    std::string long_chunk = "F" + std::string("\xff\xff\xff\x7f", 4);
    std::uint64_t other_bits = wall_bits;
    std::string too_many_keys;
    {
        Frame frame;
        frame.wall_time = 1;
        frame.keys.assign(codec::MAX_KEYS + 1, 'a');
        too_many_keys = frames_chunk({frame}, other_bits);
    }
    const struct {
        const char* what;
        std::string raw;
        std::string error;
    } cases[] = {
        {"a CRC mismatch", head + first + bad_crc + ending, "corrupted data after frame 25"},
        {"a flag no writer sets", head + first + bad_value, "corrupted data after frame 25"},
        {"a chunk longer than any", head + first + long_chunk, "corrupted data after frame 25"},
        {"too many keys", head + too_many_keys, "corrupted data after frame 0"},
        {"an empty chunk of frames", head + codec::chunk(codec::ChunkType::frames, std::string(1, '\0')),
         "corrupted data after frame 0"},
        {"a second header", head + first + head, "corrupted data after frame 25"},
        {"a chunk after the ending", head + first + ending + first, "corrupted data after frame 25"},
        {"a byte after the ending", head + first + second + ending + "x", "corrupted data after frame 60"},
        {"frames before the header", first + head, "corrupted header"},
        {"an unknown chunk", head + codec::chunk(static_cast<codec::ChunkType>('X'), "abc"),
         "corrupted data after frame 0"},
        {"a stream that ends without an ending", head + first, "corrupted data after frame 25"},
    };
    for (const auto& c : cases) {
        const ReadResult result = read_bytes(preamble() + deflated(c.raw), RULES);
        EXPECT_FALSE(result.replay) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
    }
    // The same chunks as the writer makes them read well, so the cases above fail for their flaw.
    const ReadResult whole = read_bytes(preamble() + deflated(head + first + second + ending), RULES);
    ASSERT_TRUE(whole.replay) << whole.error;
    EXPECT_EQ(whole.replay->frames, frames);
    // Bytes after the end of the compressed stream.
    EXPECT_EQ(read_bytes(preamble() + deflated(head + first + second + ending) + "\n", RULES).error,
              "corrupted data after frame 60");
}

TEST(ReplayFile, RefusesWhatIsNoReplayOfTheseRules) {
    TempDir dir;
    const std::string good = write_replay(dir.path() / "a.replay", varied_header(), varied_frames(3), std::nullopt);
    std::string other_version = good;
    other_version[8] = FORMAT_VERSION + 1;
    write_text_file(dir.path() / "empty.replay", "");
    write_text_file(dir.path() / "text.replay", "{\"this\": \"is json\"}\n");
    write_text_file(dir.path() / "other.replay", other_version);
    std::filesystem::create_directory(dir.path() / "folder.replay");
    ASSERT_EQ(mkfifo((dir.path() / "pipe.replay").c_str(), 0600), 0);
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {"missing.replay", "no such file"},
        {"empty.replay", "empty file"},
        {"text.replay", "not a velmora replay"},
        {"other.replay", "replay format version " + std::to_string(FORMAT_VERSION + 1) +
                             "; this velmora reads version " + std::to_string(FORMAT_VERSION)},
        {"folder.replay", "a folder, not a file"},
        {"pipe.replay", "not a regular file"},
    };
    for (const auto& c : cases) {
        const ReadResult result = read_file(dir.path() / c.file, RULES);
        EXPECT_FALSE(result.replay) << c.file;
        EXPECT_EQ(result.error, c.error) << c.file;
    }
    EXPECT_EQ(read_bytes("VMREP", RULES).error, "cut off in its header");
    EXPECT_EQ(read_bytes("VMREPLAX", RULES).error, "not a velmora replay");
    const ReadResult other_rules = read_bytes(good, RULES + 3);
    EXPECT_FALSE(other_rules.replay);
    EXPECT_EQ(other_rules.error, "recorded with battle rules " + std::to_string(RULES) +
                                     " of velmora 0.1.41; this is velmora " VELMORA_VERSION " with rules " +
                                     std::to_string(RULES + 3));
}

TEST(ReplayFile, DataFileNamesStayInsideTheDataFolder) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"game.json", true},
        {"scene.json", true},
        {"map.json", true},
        {"drones/Hornet.json", true},
        {"drones/Schwärmer 2.json", true},
        {"drones/a.b.json", true},
        {"", false},
        {"settings.json", false},
        {"/game.json", false},
        {"./game.json", false},
        {"../game.json", false},
        {"drones/../game.json", false},
        {"drones/../../etc/passwd.json", false},
        {"drones/..json", false},
        {"drones/a..b.json", false},
        {"drones/.json", false},
        {"drones/.hidden.json", false},
        {"drones/sub/Hornet.json", false},
        {"drones//Hornet.json", false},
        {"drones/Hornet.JSON", false},
        {"drones/Hornet", false},
        {"/drones/Hornet.json", false},
        {"drones\\..\\game.json", false},
        {"drones/a\\b.json", false},
        {std::string("drones/a\0b.json", 15), false},
        {std::string("game.json\0", 10), false},
        {"drones/tab\t.json", false},
        {"drones/bad\xff utf8.json", false},
        {"game.json/", false},
        {"Drones/Hornet.json", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        EXPECT_EQ(is_safe_data_file_name(c.name), c.safe) << c.name;
        // The writer does not record such a file, and the reader refuses a file that names one.
        Header header = varied_header();
        header.files = {{c.name, "{}"}};
        std::string error;
        const auto path = dir.path() / "a.replay";
        std::filesystem::remove(path);
        EXPECT_EQ(Writer::create(path, header, error) != nullptr, c.safe) << c.name;
        const std::string raw = codec::chunk(codec::ChunkType::header, codec::encode_header(header)) +
                                codec::chunk(codec::ChunkType::ending, codec::encode_ending(Ending{}));
        const ReadResult result = read_bytes(preamble() + deflated(raw), RULES);
        EXPECT_EQ(result.replay.has_value(), c.safe) << c.name << ": " << result.error;
        if (!c.safe) {
            EXPECT_TRUE(result.error.starts_with("bad header: ")) << result.error;
        }
    }
}

TEST(ReplayFile, RefusesHeadersOutOfBounds) {
    const auto with = [](auto change) {
        Header header = varied_header();
        change(header);
        return header;
    };
    const Header cases[] = {
        with([](Header& h) { h.display_width = 0; }),
        with([](Header& h) { h.display_height = 16385; }),
        with([](Header& h) { h.display_width = -1920; }),
        with([](Header& h) { h.start_time = std::nan(""); }),
        with([](Header& h) { h.keyboard_last_event = -std::numeric_limits<double>::infinity(); }),
        with([](Header& h) { h.files.push_back(h.files.front()); }),
        with([](Header& h) { h.edition.assign(300, 'x'); }),
    };
    TempDir dir;
    for (const Header& header : cases) {
        std::string error;
        EXPECT_FALSE(Writer::create(dir.path() / "a.replay", header, error));
        EXPECT_NE(error, "");
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.replay"));
        const std::string raw = codec::chunk(codec::ChunkType::header, codec::encode_header(header));
        EXPECT_FALSE(read_bytes(preamble() + deflated(raw), RULES).replay);
    }
    Header largest = varied_header();
    largest.display_width = largest.display_height = 16384;
    std::string error;
    EXPECT_TRUE(Writer::create(dir.path() / "b.replay", largest, error)) << error;
}

TEST(ReplayFile, TheWriterRefusesAnExistingFileAndLeavesIt) {
    TempDir dir;
    write_text_file(dir.path() / "a.replay", "the older game");
    std::string error;
    EXPECT_FALSE(Writer::create(dir.path() / "a.replay", varied_header(), error));
    EXPECT_NE(error.find("File exists"), std::string::npos) << error;
    EXPECT_EQ(read_text_file(dir.path() / "a.replay"), "the older game");
    EXPECT_FALSE(Writer::create(dir.path() / "no such folder" / "a.replay", varied_header(), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(ReplayFile, AFrameThatCannotBeRecordedStopsTheRecordingAfterTheFramesBefore) {
    Frame bad_dt, bad_time, bad_mouse, bad_keys;
    bad_dt.dt_ms = -1;
    bad_time.wall_time = std::numeric_limits<double>::infinity();
    bad_mouse.mouse = MouseSample{false, std::nan(""), 0};
    bad_keys.keys.assign(65, 'a');
    TempDir dir;
    int n = 0;
    for (const Frame& bad : {bad_dt, bad_time, bad_mouse, bad_keys}) {
        const auto path = dir.path() / (std::to_string(n++) + ".replay");
        std::string error;
        auto writer = Writer::create(path, varied_header(), error);
        ASSERT_TRUE(writer);
        const std::vector<Frame> frames = varied_frames(3);
        for (const Frame& frame : frames) EXPECT_TRUE(writer->add_frame(frame));
        EXPECT_FALSE(writer->add_frame(bad));
        EXPECT_TRUE(writer->failed());
        EXPECT_NE(writer->error(), "");
        EXPECT_FALSE(writer->add_frame(frames[0]));
        EXPECT_FALSE(writer->finish(Ending{}));
        writer.reset();
        const ReadResult result = read_file(path, RULES);
        ASSERT_TRUE(result.replay) << result.error;
        EXPECT_EQ(result.replay->frames, frames);
        EXPECT_FALSE(result.replay->ending);
    }
}

// A full disk, as a file size limit in a child process: the first failed write sets the error once,
// nothing more is written, and the file reads up to its last whole chunk.
TEST(ReplayFile, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten) {
    TempDir dir;
    const auto path = dir.path() / "a.replay";
    constexpr std::size_t FRAMES = 3000;
    constexpr rlim_t LIMIT = 4000;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{LIMIT, LIMIT};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        std::string error;
        auto writer = Writer::create(path, BattleStream::header(), error);
        if (!writer) _exit(11);
        BattleStream stream(BattleStream::MouseUse::fractional);
        std::size_t added = 0;
        while (added < FRAMES && writer->add_frame(stream.next())) ++added;
        if (added == FRAMES || !writer->failed()) _exit(12);
        if (writer->error().find("File too large") == std::string::npos) _exit(13);
        const std::string first_error = writer->error();
        const std::uint64_t size = writer->bytes_written();
        if (size > LIMIT) _exit(14);
        if (writer->add_frame(stream.next()) || writer->finish(Ending{}) || writer->error() != first_error ||
            writer->bytes_written() != size)
            _exit(15);
        writer.reset();
        _exit(20);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 20);
    const std::string bytes = file_bytes(path);
    EXPECT_EQ(bytes.size(), LIMIT);
    const ReadResult result = read_bytes(bytes, RULES);
    ASSERT_TRUE(result.replay) << result.error;
    BattleStream stream(BattleStream::MouseUse::fractional);
    ASSERT_GT(result.replay->frames.size(), 50u);
    for (const Frame& frame : result.replay->frames) ASSERT_EQ(frame, stream.next());
    EXPECT_FALSE(result.replay->ending);
}

// An hour of a quiet battle (no mouse) stays well within 2 MB; bench/replay_size_bench.cpp reports
// the figures.
TEST(ReplayFile, AnHourOfBattleTakesLessThanTwoMegabytes) {
    TempDir dir;
    std::string error;
    auto writer = Writer::create(dir.path() / "a.replay", BattleStream::header(), error);
    ASSERT_TRUE(writer) << error;
    BattleStream stream;
    for (int i = 0; i < 90'000; ++i) ASSERT_TRUE(writer->add_frame(stream.next()));
    ASSERT_TRUE(writer->finish(Ending{90'000, Outcome::won, 1}));
    EXPECT_LT(writer->bytes_written(), 2'000'000u);
}
