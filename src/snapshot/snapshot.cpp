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

#include "game.h"
#include "io/printable_text.h"
#include "replay/recording.h"
#include "scene/scene.h"
#include "snapshot/battle_walk.h"
#include "snapshot/state_stream.h"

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

// Inflates a zlib stream piece by piece into `out`; `more` is told of each piece and answers the most
// the whole may hold so far (it learns the state's size from the header). An error text, or empty.
template <typename More>
std::string inflate_bounded(std::string_view in, std::string& out, More more) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return "cannot start decompressing";
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    std::string error;
    int status = Z_OK;
    char buffer[64 * 1024];
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        status = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - zs.avail_out);
        std::string refusal;
        if (out.size() > more(refusal)) {
            error = refusal.empty() ? "corrupted data (more state than announced)" : refusal;
            break;
        }
        if (status == Z_BUF_ERROR && zs.avail_in == 0) {
            error = "the snapshot is cut short";
            break;
        }
    }
    if (error.empty() && status != Z_STREAM_END) error = "corrupted data (it does not decompress)";
    if (error.empty() && zs.avail_in != 0) error = "data after the end of the snapshot";
    inflateEnd(&zs);
    return error;
}

}  // namespace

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

// unpack() for a file of the battle rules `rules` takes.
Unpacked unpack_within(std::string_view file, RulesRead rules_read) {
    Unpacked result;
    auto refuse = [&result](std::string why) {
        result.state.clear();
        result.summary.reset();
        result.error = std::move(why);
        return result;
    };
    if (file.size() < PREAMBLE || file.substr(0, MAGIC.size()) != MAGIC) {
        if (MAGIC.starts_with(file.substr(0, MAGIC.size()))) return refuse("the snapshot is cut short");
        return refuse("not a velmora snapshot");
    }
    const std::uint32_t format = get_u32(file, MAGIC.size());
    if (format < OLDEST_FORMAT_VERSION || format > FORMAT_VERSION)
        return refuse("a snapshot of format " + std::to_string(format) + ", this program reads formats " +
                      std::to_string(OLDEST_FORMAT_VERSION) + " to " + std::to_string(FORMAT_VERSION));

    // The header chunk is read as soon as it is there: its state size bounds what may follow, so that
    // a stream that inflates to more is stopped there.
    std::string chunks;
    std::uint64_t expected = 0;
    std::size_t header_end = 0;  // 0 until the header is read
    std::string header_error;
    auto read_header = [&]() -> std::string {
        if (chunks.size() < CHUNK_OVERHEAD) return {};
        const std::uint32_t length = get_u32(chunks, 1);
        if (chunks[0] != 'H') return "corrupted data (no header first)";
        if (length > MAX_TEXT + 30) return "corrupted data (a malformed header)";
        if (chunks.size() < CHUNK_OVERHEAD + length) return {};
        const std::string_view whole = std::string_view(chunks).substr(0, 5 + length);
        if (crc_of(whole) != get_u32(chunks, 5 + length)) return "corrupted data (a checksum differs)";
        const std::string_view content = whole.substr(5);
        std::size_t at = 0;
        std::uint64_t program_size = 0, rules = 0, layout = static_cast<std::uint64_t>(StateLayout::FIRST);
        if (!get_varint(content, at, program_size) || program_size > MAX_TEXT || program_size > content.size() - at)
            return "corrupted data (a malformed header)";
        result.program_version.assign(content.substr(at, static_cast<std::size_t>(program_size)));
        at += static_cast<std::size_t>(program_size);
        if (!get_varint(content, at, rules) || (format >= 4 && !get_varint(content, at, layout)) ||
            !get_varint(content, at, expected) || at != content.size())
            return "corrupted data (a malformed header)";
        const std::int64_t signed_rules = from_zigzag(rules);
        if (std::string why = rules_refusal(signed_rules, result.program_version, rules_read); !why.empty()) return why;
        if (std::string why = layout_refusal(layout, result.program_version); !why.empty()) return why;
        result.rules_version = static_cast<int>(signed_rules);
        result.layout = static_cast<StateLayout>(layout);
        if (expected > MAX_STATE) return "the state is larger than a snapshot may be";
        header_end = CHUNK_OVERHEAD + length;
        return {};
    };
    const std::string error = inflate_bounded(file.substr(PREAMBLE), chunks, [&](std::string& refusal) {
        if (header_end == 0 && header_error.empty()) header_error = read_header();
        if (!header_error.empty()) {
            refusal = header_error;
            return std::size_t{0};
        }
        // Before the header only the header; after it a summary and the state in chunks of at most
        // MAX_CHUNK.
        if (header_end == 0) return CHUNK_OVERHEAD + MAX_TEXT + 30;
        return static_cast<std::size_t>(header_end + CHUNK_OVERHEAD + MAX_SUMMARY + expected +
                                        CHUNK_OVERHEAD * (expected / MAX_CHUNK + 1));
    });
    if (!error.empty()) return refuse(error);
    if (header_end == 0) return refuse(header_error.empty() ? "the snapshot is cut short" : header_error);

    for (std::size_t pos = header_end; pos < chunks.size();) {
        if (chunks.size() - pos < CHUNK_OVERHEAD) return refuse("the snapshot is cut short");
        const char type = chunks[pos];
        const std::uint32_t length = get_u32(chunks, pos + 1);
        if (length > MAX_CHUNK) return refuse("corrupted data (a chunk too long)");
        if (chunks.size() - pos - CHUNK_OVERHEAD < length) return refuse("the snapshot is cut short");
        const std::string_view whole = std::string_view(chunks).substr(pos, 5 + length);
        if (crc_of(whole) != get_u32(chunks, pos + 5 + length)) return refuse("corrupted data (a checksum differs)");
        pos += CHUNK_OVERHEAD + length;
        // The summary, in the formats that have one, right after the header.
        if (type == 'K' && format >= 2 && pos == header_end + CHUNK_OVERHEAD + length) {
            if (length > MAX_SUMMARY) return refuse("corrupted data (a malformed summary)");
            Summary summary;
            const std::string why = read_summary(whole.substr(5), format, summary);
            if (!why.empty()) return refuse(why);
            result.summary = summary;
            continue;
        }
        if (type != 'S') return refuse("corrupted data (an unknown chunk)");
        if (result.state.size() + length > expected) return refuse("corrupted data (more state than announced)");
        result.state.append(whole.substr(5));
    }
    if (result.state.size() != expected) return refuse("the snapshot is cut short");
    return result;
}

}  // namespace

Unpacked unpack(std::string_view file, int rules_version) {
    return unpack_within(file, {rules_version, rules_version, false});
}

Unpacked unpack_kept(std::string_view file) {
    return unpack_within(file, {OLDEST_KEPT_RULES_VERSION, BATTLE_RULES_VERSION, true});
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
