// The snapshot file:
//
//   "VMSNAPSH"            8 bytes, uncompressed
//   format version        u32, little-endian, uncompressed: a reader refuses another before inflating
//   one zlib stream       (deflate with the zlib wrapper), holding chunks one after the other:
//
//   chunk    = type (1 byte: 'H' header, 'K' summary, 'S' state)
//              length of the content (u32 LE, at most 16 MB)
//              content
//              CRC-32 (zlib's crc32, u32 LE) of the type, the length and the content
//
//   header   = text program_version, zigzag rules_version, from format 4 on varint layout of the
//              state (StateLayout; the first one before), varint size of the state
//   summary  = kind (1 byte: 0 a battle of chosen counts, 1 Ultra), varint enemy bases, varint own
//              bases, seconds on the battlefield (the double's 8 bytes, little-endian), zigzag wall
//              time kept (seconds since 1970 UTC); from format 3 on also text replay file name
//              (empty: none) and varint frames of that replay played
//   state    = the next bytes of the state; as many chunks as its size needs, in order
//
// The header chunk comes first, then at most one summary chunk (format 2 on; format 1 has none),
// then the state chunks, then the stream ends and nothing follows.
// Numbers and texts are encoded as in the replay file: varint = LEB128, zigzag = a signed number as
// a varint of its zigzag form, text = varint length + bytes. The state itself is the walk of
// snapshot/battle_walk.cpp in the layout of snapshot/state_stream.h.

#include "snapshot/snapshot.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "base.h"
#include "game.h"
#include "io/printable_text.h"
#include "replay/recording.h"
#include "scene/scene.h"
#include "snapshot/battle_walk.h"
#include "snapshot/state_stream.h"
#include "ux/keyboard.h"

namespace snapshot {

static_assert(OLDEST_KEPT_RULES_VERSION <= BATTLE_RULES_VERSION);

namespace {

constexpr std::string_view MAGIC{"VMSNAPSH", 8};
constexpr std::size_t PREAMBLE = MAGIC.size() + 4;
constexpr std::size_t MAX_CHUNK = 16u << 20;
constexpr std::size_t CHUNK_OVERHEAD = 9;
constexpr std::size_t MAX_TEXT = 256;
// A summary at its longest: kind, two counts, the seconds, the time kept, the replay's name and its
// frames.
constexpr std::size_t MAX_SUMMARY = 1 + 10 + 10 + 8 + 10 + 2 + MOST_REPLAY_NAME + 10;

void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint32_t get_u32(std::string_view in, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
    return value;
}

void put_varint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

bool get_varint(std::string_view in, std::size_t& pos, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= in.size()) return false;
        auto b = static_cast<unsigned char>(in[pos++]);
        if (shift == 63 && b > 1) return false;
        value |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

std::uint32_t crc_of(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void add_chunk(std::string& out, char type, std::string_view content) {
    const std::size_t start = out.size();
    out.push_back(type);
    put_u32(out, static_cast<std::uint32_t>(content.size()));
    out.append(content);
    put_u32(out, crc_of(std::string_view(out).substr(start)));
}

void put_zigzag(std::string& out, std::int64_t value) {
    put_varint(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

std::int64_t from_zigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

std::string summary_content(const Summary& summary) {
    std::string out;
    out.push_back(summary.ultra ? 1 : 0);
    put_varint(out, static_cast<std::uint64_t>(summary.enemy_bases));
    put_varint(out, static_cast<std::uint64_t>(summary.own_bases));
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof summary.seconds);
    std::memcpy(&bits, &summary.seconds, sizeof bits);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
    put_zigzag(out, summary.kept_at);
    put_varint(out, summary.replay.size());
    out.append(summary.replay);
    put_varint(out, static_cast<std::uint64_t>(summary.replay_frames));
    return out;
}

// The summary in a summary chunk's content of a file of this format, or why it cannot be one.
std::string read_summary(std::string_view content, std::uint32_t format, Summary& summary) {
    const std::string malformed = "corrupted data (a malformed summary)";
    std::size_t at = 1;
    std::uint64_t enemy = 0, own = 0, kept = 0;
    if (content.empty() || static_cast<unsigned char>(content[0]) > 1) return malformed;
    if (!get_varint(content, at, enemy) || !get_varint(content, at, own) || content.size() - at < 8) return malformed;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(content[at + i]);
    at += 8;
    if (!get_varint(content, at, kept)) return malformed;
    std::string replay;
    std::uint64_t frames = 0;
    if (format >= 3) {
        std::uint64_t name_size = 0;
        if (!get_varint(content, at, name_size) || name_size > content.size() - at) return malformed;
        replay.assign(content.substr(at, static_cast<std::size_t>(name_size)));
        at += static_cast<std::size_t>(name_size);
        if (!get_varint(content, at, frames)) return malformed;
    }
    if (at != content.size()) return malformed;
    double seconds = 0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    const auto most = static_cast<std::uint64_t>(MOST_SUMMARY_BASES);
    if (enemy < 1 || enemy > most || own < 1 || own > most || !std::isfinite(seconds) || seconds < 0 ||
        seconds > MOST_SUMMARY_SECONDS || frames > static_cast<std::uint64_t>(MOST_REPLAY_FRAMES))
        return "corrupted data (a summary out of range)";
    if (!replay.empty() && !is_linkable_replay_name(replay)) return "corrupted data (a summary links no replay name)";
    if (replay.empty() && frames != 0) return "corrupted data (a summary out of range)";
    summary.ultra = content[0] == 1;
    summary.enemy_bases = static_cast<int>(enemy);
    summary.own_bases = static_cast<int>(own);
    summary.seconds = seconds;
    summary.kept_at = from_zigzag(kept);
    summary.replay = std::move(replay);
    summary.replay_frames = static_cast<long long>(frames);
    return {};
}

std::string header_content(std::size_t state_size) {
    std::string out;
    const std::string_view program = VELMORA_VERSION;
    put_varint(out, program.size());
    out.append(program);
    put_zigzag(out, BATTLE_RULES_VERSION);
    put_varint(out, static_cast<std::uint64_t>(CURRENT_LAYOUT));
    put_varint(out, state_size);
    return out;
}

// The battle rules a reader takes: a replay's snapshot is read under its own rules alone, a kept
// battle under any from the oldest kept ones on.
struct RulesRead {
    int oldest;
    int newest;
    bool kept;
};

// Why a file of battle rules `rules`, kept by velmora `program`, is not read, or nothing.
std::string rules_refusal(std::int64_t rules, const std::string& program, RulesRead read) {
    const int oldest = read.oldest, newest = read.newest;
    if (rules >= oldest && rules <= newest) return {};
    const std::string kept = std::to_string(rules);
    const std::string shown = printable_text(program);
    if (!read.kept)
        return "a snapshot of other battle rules (rules " + kept + " of velmora " + shown +
               "; this program plays rules " + std::to_string(newest) + ")";
    if (rules > newest)
        return "kept by a newer velmora (" + shown + ", battle rules " + kept + "; this program plays rules " +
               std::to_string(newest) + ")";
    return "kept by velmora " + shown + " under battle rules " + kept +
           ", older than this program goes on from (rules " + std::to_string(oldest) + " to " + std::to_string(newest) +
           ")";
}

// Why a state of this layout, kept by velmora `program`, is not read, or nothing.
std::string layout_refusal(std::uint64_t layout, const std::string& program) {
    const auto newest = static_cast<std::uint64_t>(CURRENT_LAYOUT);
    const auto oldest = static_cast<std::uint64_t>(OLDEST_LAYOUT);
    if (layout >= oldest && layout <= newest) return {};
    if (layout > newest)
        return "kept by a newer velmora (" + printable_text(program) + ", state layout " + std::to_string(layout) +
               "; this program reads layouts up to " + std::to_string(newest) + ")";
    return "corrupted data (no such state layout)";
}

// What a state holds besides its drones, however long the battle: the random generator's state, the
// terrain, a thousand bases a side, the player's drone classes, the messages, the frame-time graph,
// and the waypoints a player may draw, paused or not (one a tenth of a second at most).
constexpr double MOST_FIXED_STATE = 4 << 20;
// The most a drone takes: its full trail (Rover::MAX_TRAIL points of 16 bytes), its make, place,
// name and strategies. One with a full trail takes about 1.7 KB.
constexpr double MOST_DRONE_STATE = 2048;
// The biggest swarm a key launches (Scene::set_spawn_batch_size).
constexpr double MOST_SWARM = 10;

}  // namespace

std::uint64_t most_state(double seconds, int enemy_bases) {
    // The first spawns (a swarm, and a drone a base), then a drone a base in each launch interval,
    // and a swarm for each key the keyboard takes, one a lockout at most: a key in a paused frame
    // launches nothing, and the key that ends a pause starts the lockout anew.
    const double launches = std::floor(seconds / EnemyBase::spawn_interval) + 2;
    const double keys = std::floor(seconds / Keyboard::delay) + 1;
    const double drones = MOST_SWARM + enemy_bases * launches + MOST_SWARM * keys;
    const double most = MOST_FIXED_STATE + MOST_DRONE_STATE * drones;
    return most >= static_cast<double>(MAX_STATE) ? MAX_STATE : static_cast<std::uint64_t>(most);
}

bool is_linkable_replay_name(std::string_view name) {
    constexpr std::string_view suffix = ".replay";
    if (name.size() <= suffix.size() || name.size() > MOST_REPLAY_NAME || !name.ends_with(suffix) || name[0] == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

std::string take(const Game& game) { return take(game, std::string()); }

std::string take(const Game& game, std::string room) {
    StateWriter writer(std::move(room));
    walk_battle(writer, const_cast<Game&>(game));
    return writer.take_bytes();
}

std::uint64_t state_hash(const Game& game) {
    StateHasher hasher;
    walk_battle(hasher, const_cast<Game&>(game));
    return hasher.value();
}

Summary summarize(const Game& game, std::int64_t kept_at) {
    Summary summary;
    summary.ultra = game.is_ultra();
    summary.enemy_bases = game.scene->enemy_bases_count;
    summary.own_bases = game.scene->home_bases_count;
    summary.seconds = game.game_duration().value_or(0);
    summary.kept_at = kept_at;
    return summary;
}

std::string pack(std::string_view state, const std::optional<Summary>& summary) {
    std::string chunks;
    chunks.reserve(state.size() + 128);
    add_chunk(chunks, 'H', header_content(state.size()));
    if (summary) add_chunk(chunks, 'K', summary_content(*summary));
    for (std::size_t at = 0; at < state.size(); at += MAX_CHUNK)
        add_chunk(chunks, 'S', state.substr(at, std::min(MAX_CHUNK, state.size() - at)));
    std::string out(MAGIC);
    put_u32(out, static_cast<std::uint32_t>(FORMAT_VERSION));
    uLongf size = compressBound(static_cast<uLong>(chunks.size()));
    const std::size_t start = out.size();
    out.resize(start + size);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + start), &size, reinterpret_cast<const Bytef*>(chunks.data()),
                  static_cast<uLong>(chunks.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress a snapshot");
    out.resize(start + size);
    return out;
}

namespace {

// Reads a snapshot's stream of chunks as it inflates: the header, the summary, then the state, each
// chunk checked as its last byte comes. The state goes straight to where it is kept, or, when it is
// only checked, nowhere but its first bytes (for the summary's check), so that it is never held
// twice; and the file is refused the moment it tells of more than a snapshot may hold.
class StreamReader {
public:
    StreamReader(std::uint32_t format, RulesRead rules, Take take, Unpacked& result)
        : format_(format), rules_(rules), take_(take), result_(result) {}

    // Takes the next bytes of the stream, or of it as far as the end of the header chunk when
    // `header_only`; the bytes taken are removed from `bytes`. An error, or empty.
    std::string take(std::string_view& bytes, bool header_only);
    bool header_read() const { return header_end_ != 0; }
    // The most the whole stream may inflate to, from what it has told so far: before the header only
    // the header, after it one summary and the state announced, in chunks of at most MAX_CHUNK.
    std::uint64_t most() const {
        if (!header_read()) return CHUNK_OVERHEAD + MAX_TEXT + 30;
        return header_end_ + CHUNK_OVERHEAD + MAX_SUMMARY + expected_ + CHUNK_OVERHEAD * (expected_ / MAX_CHUNK + 1);
    }
    // The stream has ended: why what it held is no whole snapshot, or empty.
    std::string end() {
        if (part_ != Part::head || !pending_.empty() || !header_read() || state_read_ != expected_)
            return "the snapshot is cut short";
        if (result_.summary && !head_checked_) return check_head();
        return {};
    }

private:
    enum class Part { head, content, crc };  // of a chunk: its type and length, its content, its CRC

    std::string begin_chunk();
    std::string end_chunk();
    std::string read_header(std::string_view content);
    std::string take_state(std::string_view bytes);
    std::string check_head();

    const std::uint32_t format_;
    const RulesRead rules_;
    const Take take_;
    Unpacked& result_;
    Part part_ = Part::head;
    std::string pending_;  // the part of a head, a header, a summary or a CRC read so far
    char type_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t left_ = 0;  // of the content
    uLong crc_ = 0;
    int chunks_ = 0;                // read whole so far
    std::uint64_t expected_ = 0;    // the state's size, as the header tells it
    std::uint64_t header_end_ = 0;  // 0 until the header is read
    std::uint64_t state_read_ = 0;
    std::string head_;  // the state's first bytes, while only checked
    bool head_checked_ = false;
};

std::string StreamReader::take(std::string_view& bytes, bool header_only) {
    auto fill = [&](std::size_t size) {
        const std::size_t n = std::min(bytes.size(), size - pending_.size());
        pending_.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
        return pending_.size() == size;
    };
    while (!bytes.empty() && !(header_only && header_read())) {
        if (part_ == Part::head) {
            if (!fill(5)) return {};
            type_ = pending_[0];
            length_ = get_u32(pending_, 1);
            crc_ = crc32(0L, reinterpret_cast<const Bytef*>(pending_.data()), 5);
            pending_.clear();
            if (std::string why = begin_chunk(); !why.empty()) return why;
            left_ = length_;
            part_ = left_ > 0 ? Part::content : Part::crc;
        } else if (part_ == Part::content) {
            const std::string_view piece = bytes.substr(0, std::min<std::size_t>(bytes.size(), left_));
            bytes.remove_prefix(piece.size());
            left_ -= static_cast<std::uint32_t>(piece.size());
            crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
            if (type_ == 'S') {
                if (std::string why = take_state(piece); !why.empty()) return why;
            } else {
                pending_.append(piece);
            }
            if (left_ == 0) part_ = Part::crc;
        } else {
            // The CRC follows the content that a chunk other than the state's holds in `pending_`.
            const std::size_t content_size = type_ == 'S' ? 0 : length_;
            if (!fill(content_size + 4)) return {};
            if (get_u32(pending_, content_size) != crc_) return "corrupted data (a checksum differs)";
            pending_.resize(content_size);
            if (std::string why = end_chunk(); !why.empty()) return why;
            pending_.clear();
            ++chunks_;
            part_ = Part::head;
        }
    }
    return {};
}

std::string StreamReader::begin_chunk() {
    if (chunks_ == 0) {
        if (type_ != 'H') return "corrupted data (no header first)";
        if (length_ > MAX_TEXT + 30) return "corrupted data (a malformed header)";
        return {};
    }
    if (length_ > MAX_CHUNK) return "corrupted data (a chunk too long)";
    // The summary, in the formats that have one, right after the header.
    if (type_ == 'K' && format_ >= 2 && chunks_ == 1) {
        if (length_ > MAX_SUMMARY) return "corrupted data (a malformed summary)";
        return {};
    }
    if (type_ != 'S') return "corrupted data (an unknown chunk)";
    if (state_read_ + length_ > expected_) return "corrupted data (more state than announced)";
    if (state_read_ == 0 && take_ == Take::state) result_.state.reserve(static_cast<std::size_t>(expected_));
    return {};
}

std::string StreamReader::end_chunk() {
    if (chunks_ == 0) return read_header(pending_);
    if (type_ == 'K') {
        Summary summary;
        if (std::string why = read_summary(pending_, format_, summary); !why.empty()) return why;
        // What its state may hold is known now, before any of the state is inflated.
        if (expected_ > most_state(summary.seconds, summary.enemy_bases))
            return "corrupted data (more state than a battle of " + std::to_string(std::llround(summary.seconds)) +
                   " s can hold)";
        result_.summary = summary;
    }
    return {};
}

std::string StreamReader::read_header(std::string_view content) {
    std::size_t at = 0;
    std::uint64_t program_size = 0, rules = 0, layout = static_cast<std::uint64_t>(StateLayout::FIRST);
    if (!get_varint(content, at, program_size) || program_size > MAX_TEXT || program_size > content.size() - at)
        return "corrupted data (a malformed header)";
    result_.program_version.assign(content.substr(at, static_cast<std::size_t>(program_size)));
    at += static_cast<std::size_t>(program_size);
    if (!get_varint(content, at, rules) || (format_ >= 4 && !get_varint(content, at, layout)) ||
        !get_varint(content, at, expected_) || at != content.size())
        return "corrupted data (a malformed header)";
    const std::int64_t signed_rules = from_zigzag(rules);
    if (std::string why = rules_refusal(signed_rules, result_.program_version, rules_); !why.empty()) return why;
    if (std::string why = layout_refusal(layout, result_.program_version); !why.empty()) return why;
    result_.rules_version = static_cast<int>(signed_rules);
    result_.layout = static_cast<StateLayout>(layout);
    if (expected_ > MAX_STATE) return "the state is larger than a snapshot may be";
    header_end_ = CHUNK_OVERHEAD + content.size();
    return {};
}

std::string StreamReader::take_state(std::string_view bytes) {
    state_read_ += bytes.size();
    if (take_ == Take::state)
        result_.state.append(bytes);
    else if (result_.summary && head_.size() < MOST_HEAD_BYTES)
        head_.append(bytes.substr(0, std::min(bytes.size(), MOST_HEAD_BYTES - head_.size())));
    // The summary is checked against the state as soon as the state's head is there.
    if (result_.summary && !head_checked_ && state_read_ >= std::min<std::uint64_t>(expected_, MOST_HEAD_BYTES))
        return check_head();
    return {};
}

std::string StreamReader::check_head() {
    head_checked_ = true;
    const std::string_view head = take_ == Take::state ? std::string_view(result_.state) : std::string_view(head_);
    return check_summary_seconds(head.substr(0, MOST_HEAD_BYTES), result_.layout, result_.summary->seconds);
}

// unpack() for a file of the battle rules `rules` takes.
Unpacked unpack_within(std::string_view file, RulesRead rules, Take take) {
    Unpacked result;
    auto refuse = [&result](std::string why) {
        result.state.clear();
        result.state.shrink_to_fit();
        result.summary.reset();
        result.error = std::move(why);
        return std::move(result);
    };
    if (file.size() < PREAMBLE || file.substr(0, MAGIC.size()) != MAGIC) {
        if (MAGIC.starts_with(file.substr(0, MAGIC.size()))) return refuse("the snapshot is cut short");
        return refuse("not a velmora snapshot");
    }
    const std::uint32_t format = get_u32(file, MAGIC.size());
    if (format < OLDEST_FORMAT_VERSION || format > FORMAT_VERSION)
        return refuse("a snapshot of format " + std::to_string(format) + ", this program reads formats " +
                      std::to_string(OLDEST_FORMAT_VERSION) + " to " + std::to_string(FORMAT_VERSION));

    StreamReader reader(format, rules, take, result);
    const std::string_view stream = file.substr(PREAMBLE);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return refuse("cannot start decompressing");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    zs.avail_in = static_cast<uInt>(stream.size());
    std::string error;
    std::uint64_t inflated = 0;
    int status = Z_OK;
    char buffer[64 * 1024];
    while (status == Z_OK && error.empty()) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        status = inflate(&zs, Z_NO_FLUSH);
        std::string_view piece(buffer, sizeof buffer - zs.avail_out);
        inflated += piece.size();
        // The header is read first: the state's size it tells bounds what may follow.
        if (!reader.header_read()) error = reader.take(piece, true);
        if (error.empty() && inflated > reader.most()) error = "corrupted data (more state than announced)";
        if (error.empty()) error = reader.take(piece, false);
        if (error.empty() && status == Z_BUF_ERROR && zs.avail_in == 0) error = "the snapshot is cut short";
    }
    if (error.empty() && status != Z_STREAM_END) error = "corrupted data (it does not decompress)";
    if (error.empty() && zs.avail_in != 0) error = "data after the end of the snapshot";
    inflateEnd(&zs);
    if (error.empty()) error = reader.end();
    if (!error.empty()) return refuse(error);
    return result;
}

}  // namespace

Unpacked unpack(std::string_view file, int rules_version, Take take) {
    return unpack_within(file, {rules_version, rules_version, false}, take);
}

Unpacked unpack_kept(std::string_view file, Take take) {
    return unpack_within(file, {OLDEST_KEPT_RULES_VERSION, BATTLE_RULES_VERSION, true}, take);
}

std::string restore_state(std::string_view state, Game& game, StateLayout layout) {
    if (!is_known_layout(layout)) return "corrupted state: a layout this program does not read";
    StateReader reader(state, layout);
    try {
        walk_battle(reader, game);
        if (!reader.at_end()) reader.fail("bytes after the end of the state");
    } catch (const SnapshotError& e) {
        return std::string("corrupted state: ") + e.what();
    }
    return {};
}

std::string restore(std::string_view file, Game& game) {
    Unpacked unpacked = unpack(file, BATTLE_RULES_VERSION);
    if (!unpacked.error.empty()) return unpacked.error;
    return restore_state(unpacked.state, game, unpacked.layout);
}

std::string restore_kept(std::string_view file, Game& game) {
    Unpacked unpacked = unpack_kept(file);
    if (!unpacked.error.empty()) return unpacked.error;
    return restore_state(unpacked.state, game, unpacked.layout);
}

}  // namespace snapshot
