#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/replay_file.h"
#include "snapshot/snapshot.h"

// The pieces of the replay file's layout that its writer and its reader share: the bytes before the
// compressed stream, the chunks inside it, and how a header, a frame and an ending are encoded.
// The layout itself is described at the top of replay_file.cpp.
namespace replay::codec {

// The first bytes of every replay; the format version follows as a little-endian u32.
inline constexpr std::string_view MAGIC{"VMREPLAY", 8};
inline constexpr std::size_t PREAMBLE_SIZE = MAGIC.size() + 4;

// What a chunk holds; its first byte.
enum class ChunkType : std::uint8_t { header = 'H', snapshot = 'S', frames = 'F', ending = 'E' };
// The type byte, the u32 length and the u32 CRC-32 around a chunk's content.
inline constexpr std::size_t CHUNK_OVERHEAD = 9;

// The writer closes a chunk of frames when this many wait, or when the newest frame is this much
// wall time after the last frame written.
inline constexpr std::size_t FRAMES_PER_CHUNK = 25;
inline constexpr double SECONDS_PER_CHUNK = 1.0;

// Bounds a reader holds every file to, and the writer keeps to, so that it never writes a replay that
// would be refused.
inline constexpr std::uint32_t MAX_CHUNK = 16u << 20;           // a chunk's content, in bytes
inline constexpr std::uint64_t MAX_INFLATED = 512ull << 20;     // everything decompressed
inline constexpr std::uint64_t MAX_FRAMES = 25ull * 3600 * 24;  // a day at 25 frames a second
inline constexpr std::size_t MAX_KEYS = 64;                     // keys in one frame, each once
// Keys in all the frames of a replay: four in every frame of a day, far more than hands press.
inline constexpr std::uint64_t MAX_TOTAL_KEYS = 4 * MAX_FRAMES;
inline constexpr std::size_t MAX_FILES = 256;  // data files in the header
// A continued battle's snapshot, packed: a state of at most snapshot::MAX_STATE bytes, compressed
// (which adds a few bytes in 16 kB to what does not compress), with the versions and chunks around
// it. A reader also refuses one that claims more than deflate can make of the file's size.
inline constexpr std::uint64_t MAX_SNAPSHOT = snapshot::MAX_STATE + snapshot::MAX_STATE / 1024 + (64u << 10);
static_assert(MAX_SNAPSHOT + 2 * std::uint64_t{MAX_CHUNK} < MAX_INFLATED,
              "a replay's stream has room for the header, a battle's snapshot and frames");
// A whole replay file: a continued battle's snapshot and a day of frames, compressed.
inline constexpr std::uint64_t MAX_FILE = MAX_SNAPSHOT + (64ull << 20);
inline constexpr std::size_t MAX_TEXT = 256;  // versions, edition, file names
inline constexpr int MAX_DISPLAY = 16384;     // display width and height
inline constexpr int MAX_DT_MS = 3'600'000;   // a frame's time step
inline constexpr long long MAX_ENDING_FRAMES = 1ll << 40;

// Appends little-endian integers, varints and strings to a byte string.
class Encoder {
public:
    explicit Encoder(std::string& out) : out_(out) {}
    void byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void varint(std::uint64_t value);
    // A signed number as a varint of its zigzag form (0, -1, 1, -2, ... as 0, 1, 2, 3, ...).
    void signed_varint(std::int64_t value);
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    // A double as the 8 bytes of its bit pattern, so that it reads back bit for bit.
    void f64(double value);
    void text(std::string_view value);

private:
    std::string& out_;
};

// Reads what an Encoder wrote; every read reports false past the end or on a malformed number and
// leaves the decoder failed.
class Decoder {
public:
    explicit Decoder(std::string_view in) : in_(in) {}
    bool byte(std::uint8_t& value);
    bool varint(std::uint64_t& value);
    bool signed_varint(std::int64_t& value);
    bool u32(std::uint32_t& value);
    bool u64(std::uint64_t& value);
    bool f64(double& value);
    // A string of at most `limit` bytes.
    bool text(std::string& value, std::size_t limit);
    bool at_end() const { return pos_ == in_.size(); }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

// A chunk around `content`: type, length, content, CRC-32 of all three.
std::string chunk(ChunkType type, std::string_view content);

// What is wrong with a header for a replay, or empty.
std::string header_problem(const Header& header);
// What is wrong with a frame for a replay, or empty.
std::string frame_problem(const Frame& frame);
std::string ending_problem(const Ending& ending);

std::string encode_header(const Header& header);
// Fills `header` from a header chunk's content, all but the snapshot, whose size in bytes it gives
// instead (the chunks of the snapshot follow the header's); false when it is malformed or breaks a
// bound, with `problem` saying what is wrong when the bytes are well formed but a value is not
// allowed.
bool decode_header(std::string_view content, Header& header, std::uint64_t& snapshot_size, std::string& problem);

// Appends a frame. `previous_wall_bits` is the bit pattern of the wall time before it (the header's
// start time before the first frame) and becomes this frame's.
void encode_frame(const Frame& frame, std::uint64_t& previous_wall_bits, std::string& out);
bool decode_frame(Decoder& in, std::uint64_t& previous_wall_bits, Frame& frame);

std::string encode_ending(const Ending& ending);
bool decode_ending(std::string_view content, Ending& ending);

std::uint64_t bits_of(double value);
double double_of(std::uint64_t bits);

}  // namespace replay::codec
