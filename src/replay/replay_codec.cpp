/*
 * Turns replay headers, frames and endings into bytes and back, and checks their values. Encoder
 * and Decoder supply the basic number and text forms, on which the encode and decode functions
 * build in matching field order; a change to one side needs the same change on the other. The
 * decoders treat their input as possibly damaged: they answer false on short data and on values
 * out of bounds. The problem functions put the reason a value is refused into words, with an empty
 * string for none. Frames depend on the one before, as wall times are stored as differences.
 */
#include "replay/replay_codec.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <set>

#include "drone_set.h"

namespace replay {

bool is_safe_data_file_name(std::string_view name) {
    if (name == "game.json" || name == "scene.json" || name == "map.json") return true;
    constexpr std::string_view folder = "drones/", suffix = ".json";
    if (!name.starts_with(folder) || !name.ends_with(suffix)) return false;
    // The folder ends in a slash and the suffix has none, so the two cannot overlap and the length
    // cannot go below zero. "drones/scout.json" has 17 characters, less 7 and 5 leaves the 5 of
    // "scout".
    std::string_view class_name = name.substr(folder.size(), name.size() - folder.size() - suffix.size());
    // Two dots in a row are refused anywhere in the name, even in "a..b".
    if (class_name.find("..") != std::string_view::npos) return false;
    // The game's own rule for a drone class's file name: no separator, no leading dot, no control
    // character, well-formed UTF-8, short enough for a file name.
    return class_name.find('\0') == std::string_view::npos && is_safe_class_name(std::string(class_name));
}

}  // namespace replay

namespace replay::codec {

namespace {

// The flags byte in front of every frame.
enum FrameFlag : std::uint8_t {
    // These values are stored in the file, so changing one changes how existing replays read. A
    // paused frame with keys has 1 + 4 = 5.
    PAUSED = 1,
    QUIT = 2,
    HAS_KEYS = 4,
    HAS_MOUSE = 8,
    HAS_HASH = 16,
    MOUSE_LEFT_DOWN = 32,
};
constexpr std::uint8_t KNOWN_FLAGS = PAUSED | QUIT | HAS_KEYS | HAS_MOUSE | HAS_HASH | MOUSE_LEFT_DOWN;

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3.
std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
std::int64_t unzigzag(std::uint64_t value) {
    // An odd value flips all bits of its half: 3 gives 1 ^ -1 = -2.
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

bool dt_ok(std::uint64_t dt) { return dt <= static_cast<std::uint64_t>(MAX_DT_MS); }

// True when no key comes twice; there are at most MAX_KEYS.
bool keys_distinct(const std::vector<Key>& keys) {
    // A fixed array avoids an allocation per frame, but the caller must have checked the count
    // against MAX_KEYS first, or the copy runs past its end.
    std::array<Key, MAX_KEYS> sorted{};
    std::copy(keys.begin(), keys.end(), sorted.begin());
    // Sorts the filled part alone; the unused zeros behind it would otherwise count as repeats.
    std::sort(sorted.begin(), sorted.begin() + keys.size());
    return std::adjacent_find(sorted.begin(), sorted.begin() + keys.size()) == sorted.begin() + keys.size();
}

}  // namespace

std::uint64_t bits_of(double value) { return std::bit_cast<std::uint64_t>(value); }
double double_of(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Seven bits a byte, lowest first, with the top bit set while more follow. 300 is written as 0xAC
// 0x02: its low seven bits with the mark, then 300 >> 7 = 2.
void Encoder::varint(std::uint64_t value) {
    while (value >= 0x80) {
        byte(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    byte(static_cast<std::uint8_t>(value));
}
void Encoder::signed_varint(std::int64_t value) { varint(zigzag(value)); }
// Lowest byte first whatever the machine's own order: 0x01020304 is written 04 03 02 01.
void Encoder::u32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Encoder::u64(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Stores the exact bit pattern, so a time or position comes back without rounding.
void Encoder::f64(double value) { u64(bits_of(value)); }
// The length in front lets the text hold any byte, zero included.
void Encoder::text(std::string_view value) {
    varint(value.size());
    out_.append(value);
}

// Every other read goes through here or checks the remaining size itself, so none passes the end
// of the input.
bool Decoder::byte(std::uint8_t& value) {
    if (pos_ >= in_.size()) return false;
    value = static_cast<std::uint8_t>(in_[pos_++]);
    return true;
}
bool Decoder::varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b = 0;
        if (!byte(b)) return false;
        // The tenth byte may only carry the top bit of 64.
        if (shift == 63 && b > 1) return false;
        // Undoes the encoder's steps: 0xAC 0x02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
        value |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}
bool Decoder::signed_varint(std::int64_t& value) {
    std::uint64_t raw = 0;
    if (!varint(raw)) return false;
    value = unzigzag(raw);
    return true;
}
bool Decoder::u32(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b = 0;
        if (!byte(b)) return false;
        value |= static_cast<std::uint32_t>(b) << (8 * i);
    }
    return true;
}
bool Decoder::u64(std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint8_t b = 0;
        if (!byte(b)) return false;
        value |= static_cast<std::uint64_t>(b) << (8 * i);
    }
    return true;
}
bool Decoder::f64(double& value) {
    std::uint64_t bits = 0;
    if (!u64(bits)) return false;
    value = double_of(bits);
    return true;
}
bool Decoder::text(std::string& value, std::size_t limit) {
    std::uint64_t size = 0;
    // The size is compared with what is left rather than added to the position, as a huge size
    // from a damaged file could overflow the sum. The limit is checked before anything is
    // allocated.
    if (!varint(size) || size > limit || size > in_.size() - pos_) return false;
    value.assign(in_.substr(pos_, static_cast<std::size_t>(size)));
    pos_ += static_cast<std::size_t>(size);
    return true;
}

// Lays out one type byte, four bytes of content size, the content and four bytes of CRC-32, so 3
// bytes of content make a chunk of 12.
std::string chunk(ChunkType type, std::string_view content) {
    std::string out;
    out.reserve(content.size() + CHUNK_OVERHEAD);
    Encoder enc(out);
    enc.byte(static_cast<std::uint8_t>(type));
    enc.u32(static_cast<std::uint32_t>(content.size()));
    out.append(content);
    // Taken over type, size and content together, so damage to the first two shows as well. It
    // must be computed before the CRC itself is appended.
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    enc.u32(static_cast<std::uint32_t>(crc));
    return out;
}

// Checks a header's values; decode_header() applies it to what it has read, so limits tightened
// here also refuse existing files.
std::string header_problem(const Header& header) {
    if (header.program_version.size() > MAX_TEXT || header.edition.size() > MAX_TEXT)
        return "the program version or edition is too long";
    if (header.display_width < 1 || header.display_width > MAX_DISPLAY || header.display_height < 1 ||
        header.display_height > MAX_DISPLAY)
        return "display size " + std::to_string(header.display_width) + "x" + std::to_string(header.display_height) +
               " is out of range";
    if (!std::isfinite(header.start_time) || !std::isfinite(header.keyboard_last_event))
        return "a time is not a finite number";
    if (header.files.size() > MAX_FILES) return "too many data files";
    // The views point into header.files, which stays unchanged while the set lives.
    std::set<std::string_view> names;
    std::size_t total = 0;
    for (const auto& [name, content] : header.files) {
        if (name.size() > MAX_TEXT || !is_safe_data_file_name(name)) return "\"" + name + "\" is no data file name";
        if (!names.insert(name).second) return "\"" + name + "\" comes twice";
        // The 20 covers the two length varints in front of name and content, at most 10 bytes
        // each.
        total += name.size() + content.size() + 20;
    }
    if (total + 1024 > MAX_CHUNK) return "the data files are too big";
    if (header.snapshot.size() > MAX_SNAPSHOT) return "the snapshot is too big";
    return {};
}

std::string frame_problem(const Frame& frame) {
    if (frame.dt_ms < 0 || frame.dt_ms > MAX_DT_MS) return "time step " + std::to_string(frame.dt_ms) + " ms";
    if (!std::isfinite(frame.wall_time)) return "wall time is not a finite number";
    // Must come before keys_distinct(), whose array has room for MAX_KEYS.
    if (frame.keys.size() > MAX_KEYS) return std::to_string(frame.keys.size()) + " keys";
    if (!keys_distinct(frame.keys)) return "a key comes twice";
    if (frame.mouse && (!std::isfinite(frame.mouse->x) || !std::isfinite(frame.mouse->y)))
        return "mouse position is not a finite number";
    return {};
}

std::string ending_problem(const Ending& ending) {
    if (ending.frames < 0 || ending.frames > MAX_ENDING_FRAMES) return "frame count " + std::to_string(ending.frames);
    if (ending.outcome != Outcome::won && ending.outcome != Outcome::lost && ending.outcome != Outcome::quit)
        return "unknown outcome";
    return {};
}

// Expects a header that header_problem() accepts: a negative display size would turn into a huge
// unsigned number here.
std::string encode_header(const Header& header) {
    std::string out;
    Encoder enc(out);
    enc.text(header.program_version);
    enc.signed_varint(header.rules_version);
    enc.text(header.edition);
    enc.varint(static_cast<std::uint64_t>(header.display_width));
    enc.varint(static_cast<std::uint64_t>(header.display_height));
    enc.u64(header.seed);
    enc.f64(header.start_time);
    enc.f64(header.keyboard_last_event);
    enc.varint(header.files.size());
    for (const auto& [name, content] : header.files) {
        enc.text(name);
        enc.text(content);
    }
    // Just the snapshot's size goes into the header's content; the bytes themselves are not part
    // of it.
    enc.varint(header.snapshot.size());
    return out;
}

// False with an empty problem means malformed bytes; with a text in it, a readable header whose
// values are refused. The caller should pass problem in empty, as the early returns leave it
// untouched. On false the header may be partly filled.
bool decode_header(std::string_view content, Header& header, std::uint64_t& snapshot_size, std::string& problem) {
    Decoder in(content);
    std::int64_t rules = 0;
    std::uint64_t width = 0, height = 0, files = 0;
    if (!in.text(header.program_version, MAX_TEXT) || !in.signed_varint(rules) || !in.text(header.edition, MAX_TEXT) ||
        !in.varint(width) || !in.varint(height) || !in.u64(header.seed) || !in.f64(header.start_time) ||
        !in.f64(header.keyboard_last_event) || !in.varint(files))
        return false;
    // Checked at 64 bits, before the cast to int could change the number.
    if (rules < std::numeric_limits<int>::min() || rules > std::numeric_limits<int>::max()) return false;
    // Bounds the loop below before a count from the file is put to use.
    if (files > MAX_FILES) return false;
    header.rules_version = static_cast<int>(rules);
    // A size past the bound is kept just past it, for header_problem to name.
    header.display_width = static_cast<int>(std::min<std::uint64_t>(width, MAX_DISPLAY + 1));
    header.display_height = static_cast<int>(std::min<std::uint64_t>(height, MAX_DISPLAY + 1));
    header.files.clear();
    for (std::uint64_t i = 0; i < files; ++i) {
        std::string name, data;
        if (!in.text(name, MAX_TEXT) || !in.text(data, MAX_CHUNK)) return false;
        header.files.emplace_back(std::move(name), std::move(data));
    }
    // Bytes left over after the last field make the header malformed too.
    if (!in.varint(snapshot_size) || !in.at_end()) return false;
    header.snapshot.clear();
    // The size is checked here because header.snapshot is still empty, so header_problem() could
    // not notice it.
    if (snapshot_size > MAX_SNAPSHOT) {
        problem = "the snapshot is too big";
        return false;
    }
    problem = header_problem(header);
    return problem.empty();
}

// Appends one frame to out. previous_wall_bits carries the last wall time's bits from frame to
// frame; writer and reader must start it at the same value and go through the frames in the same
// order.
void encode_frame(const Frame& frame, std::uint64_t& previous_wall_bits, std::string& out) {
    Encoder enc(out);
    std::uint8_t flags = 0;
    if (frame.paused) flags |= PAUSED;
    if (frame.quit) flags |= QUIT;
    if (!frame.keys.empty()) flags |= HAS_KEYS;
    if (frame.mouse) flags |= HAS_MOUSE;
    if (frame.mouse && frame.mouse->left_down) flags |= MOUSE_LEFT_DOWN;
    if (frame.state_hash) flags |= HAS_HASH;
    enc.byte(flags);
    enc.varint(static_cast<std::uint64_t>(frame.dt_ms));
    const std::uint64_t bits = bits_of(frame.wall_time);
    // Neighbouring times have close bit patterns, so the difference is mostly a shorter varint
    // than the full eight bytes; an unchanged time takes one byte. The subtraction may wrap round,
    // which the decoder's addition undoes.
    enc.signed_varint(static_cast<std::int64_t>(bits - previous_wall_bits));
    previous_wall_bits = bits;
    if (!frame.keys.empty()) {
        enc.varint(frame.keys.size());
        for (Key key : frame.keys) enc.signed_varint(key);
    }
    if (frame.mouse) {
        enc.f64(frame.mouse->x);
        enc.f64(frame.mouse->y);
    }
    if (frame.state_hash) enc.u64(*frame.state_hash);
}

// Reads one frame in encode_frame()'s order. After false the stream cannot be taken up again: the
// position, and perhaps previous_wall_bits, have already moved.
bool decode_frame(Decoder& in, std::uint64_t& previous_wall_bits, Frame& frame) {
    std::uint8_t flags = 0;
    std::uint64_t dt = 0;
    std::int64_t wall_delta = 0;
    // An unknown flag could stand for fields this code cannot skip, so the frame is refused rather
    // than misread.
    if (!in.byte(flags) || (flags & ~KNOWN_FLAGS) != 0) return false;
    // The button's state belongs to a mouse sample; the encoder never sets it without one.
    if ((flags & MOUSE_LEFT_DOWN) && !(flags & HAS_MOUSE)) return false;
    if (!in.varint(dt) || !dt_ok(dt) || !in.signed_varint(wall_delta)) return false;
    frame.dt_ms = static_cast<int>(dt);
    previous_wall_bits += static_cast<std::uint64_t>(wall_delta);
    frame.wall_time = double_of(previous_wall_bits);
    if (!std::isfinite(frame.wall_time)) return false;
    frame.paused = flags & PAUSED;
    frame.quit = flags & QUIT;
    frame.keys.clear();
    if (flags & HAS_KEYS) {
        std::uint64_t count = 0;
        // An empty key list is written by leaving HAS_KEYS out, so a count of 0 is malformed. The
        // upper bound also keeps keys_distinct() within its array.
        if (!in.varint(count) || count < 1 || count > MAX_KEYS) return false;
        frame.keys.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            std::int64_t key = 0;
            if (!in.signed_varint(key) || key < std::numeric_limits<Key>::min() ||
                key > std::numeric_limits<Key>::max())
                return false;
            frame.keys.push_back(static_cast<Key>(key));
        }
        if (!keys_distinct(frame.keys)) return false;
    }
    // Clears what a reused frame still holds from the one before; the hash below is reset for the
    // same reason.
    frame.mouse.reset();
    if (flags & HAS_MOUSE) {
        MouseSample mouse;
        mouse.left_down = flags & MOUSE_LEFT_DOWN;
        if (!in.f64(mouse.x) || !in.f64(mouse.y) || !std::isfinite(mouse.x) || !std::isfinite(mouse.y)) return false;
        frame.mouse = mouse;
    }
    frame.state_hash.reset();
    if (flags & HAS_HASH) {
        std::uint64_t hash = 0;
        if (!in.u64(hash)) return false;
        frame.state_hash = hash;
    }
    return true;
}

std::string encode_ending(const Ending& ending) {
    std::string out;
    Encoder enc(out);
    enc.varint(static_cast<std::uint64_t>(ending.frames));
    enc.byte(static_cast<std::uint8_t>(ending.outcome));
    enc.u64(ending.final_hash);
    return out;
}

// Accepts exactly one ending with nothing behind it. On false, final_hash may already be
// overwritten while frames and outcome are untouched.
bool decode_ending(std::string_view content, Ending& ending) {
    Decoder in(content);
    std::uint64_t frames = 0;
    std::uint8_t outcome = 0;
    // The outcome byte is checked against quit's value before the cast, so an outcome numbered
    // above quit would be refused until this bound moves.
    if (!in.varint(frames) || frames > static_cast<std::uint64_t>(MAX_ENDING_FRAMES) || !in.byte(outcome) ||
        outcome > static_cast<std::uint8_t>(Outcome::quit) || !in.u64(ending.final_hash) || !in.at_end())
        return false;
    ending.frames = static_cast<long long>(frames);
    ending.outcome = static_cast<Outcome>(outcome);
    return true;
}

}  // namespace replay::codec
