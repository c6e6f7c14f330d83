#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_clock.h"
#include "game_loop.h"
#include "random.h"
#include "replay/headless_window.h"
#include "replay/recording.h"
#include "snapshot/battle_walk.h"
#include "snapshot/snapshot.h"
#include "snapshot/state_stream.h"
#include "support/fakes.h"
#include "support/fed_battle.h"
#include "support/world.h"

// Snapshot files made by hand, for what the writer never writes, and a game to restore them into.

// A game made fresh to restore into, as a continued battle would make one: battlefield, screen and
// loop, nothing begun; its seed differs from every battle's here.
struct FreshGame {
    explicit FreshGame(std::uint64_t seed = 999) : world(seed), loop(world.game, window, input, 0) {}
    TestWorld world;
    HeadlessWindow window{{1920, 1080}};
    FrameFeed input;
    GameLoop loop;
    Game& game() { return world.game; }
};

inline void put_varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

inline void put_zigzag(std::string& out, std::int64_t v) {
    put_varint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

// A snapshot file's stream of chunks, compressed behind the magic and the format.
inline std::string file_of(std::string_view chunks, std::uint32_t format = snapshot::FORMAT_VERSION) {
    std::string out("VMSNAPSH", 8);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(format >> (8 * i)));
    uLongf size = compressBound(static_cast<uLong>(chunks.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(chunks.data()),
              static_cast<uLong>(chunks.size()), 6);
    packed.resize(size);
    return out + packed;
}

// A chunk: its type, its length, the content and the checksum.
inline std::string chunk(char type, std::string_view content) {
    std::string out(1, type);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(content.size() >> (8 * i)));
    out.append(content);
    const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data()), out.size()));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(crc >> (8 * i)));
    return out;
}

// The layout a header of formats 1 to 3 leaves unsaid, and the one a header of this format names.
constexpr std::optional<std::uint64_t> NO_LAYOUT;
constexpr std::optional<std::uint64_t> THIS_LAYOUT = static_cast<std::uint64_t>(CURRENT_LAYOUT);

// A header chunk's content: the program's version, the rules' version (zigzag), the state's layout
// (from format 4 on) and the state's size.
inline std::string header(int rules, std::uint64_t size, std::string_view program = "0.1.41",
                          std::optional<std::uint64_t> layout = THIS_LAYOUT) {
    std::string out;
    put_varint(out, program.size());
    out += program;
    put_zigzag(out, rules);
    if (layout) put_varint(out, *layout);
    put_varint(out, size);
    return out;
}

// A format 2 summary chunk's content: kind, enemy and own bases, the seconds' 8 bytes and the time
// kept (zigzag).
inline std::string summary_bytes(int kind, std::uint64_t enemy, std::uint64_t own, double seconds, std::int64_t kept) {
    std::string out(1, static_cast<char>(kind));
    put_varint(out, enemy);
    put_varint(out, own);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seconds, 8);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
    put_zigzag(out, kept);
    return out;
}

// The same followed by format 3's link to a replay: its name (length and bytes) and its frames.
inline std::string linked_summary_bytes(int kind, std::uint64_t enemy, std::uint64_t own, double seconds,
                                        std::int64_t kept, std::string_view replay, std::uint64_t frames) {
    std::string out = summary_bytes(kind, enemy, own, seconds, kept);
    put_varint(out, replay.size());
    out.append(replay);
    put_varint(out, frames);
    return out;
}

// The head of a state (BattleHead) of a battle that started at 0 on its clock and has been `seconds`
// on the battlefield, as a summary of it tells them: enough of a state for unpack(), which checks a
// summary against its state's head, but for no restore.
inline std::string state_head(double seconds) {
    SeededRandom random(5);
    FakeClock wall;
    GameClock clock(wall);
    clock.start(seconds);
    long long loop = 25, score = 500000;
    bool running = true, paused = false, path_definition_mode = false;
    double fps = 25;
    std::optional<double> start_time = 0.0;
    StateWriter writer;
    walk_battle_head(writer, {&random, clock, loop, score, running, paused, fps, path_definition_mode, start_time});
    return writer.take_bytes();
}

// A kept file of an Ultra battle whose summary tells `seconds`, whose state is `head` followed by
// zeros up to `size` bytes, every chunk whole and checked: a compression bomb, some 1 KB of file for
// each MB its state inflates to.
inline std::string file_of_zeros(std::string_view head, std::uint64_t size, double seconds) {
    z_stream zs{};
    deflateInit(&zs, 9);
    std::string packed;
    auto feed = [&](std::string_view in, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        zs.avail_in = static_cast<uInt>(in.size());
        char out[1 << 16];
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out);
            zs.avail_out = sizeof out;
            deflate(&zs, flush);
            packed.append(out, sizeof out - zs.avail_out);
        } while (zs.avail_out == 0 || zs.avail_in > 0);
    };
    feed(chunk('H', header(BATTLE_RULES_VERSION, size)) +
             chunk('K', linked_summary_bytes(1, 30, 1, seconds, 1797000000, "", 0)),
         Z_NO_FLUSH);
    const std::string zeros(1 << 20, '\0');
    const std::uint64_t most_chunk = 16u << 20;
    for (std::uint64_t done = 0; done < size;) {
        const std::uint64_t length = std::min(most_chunk, size - done);
        std::string start(1, 'S');
        for (int i = 0; i < 4; ++i) start.push_back(static_cast<char>(length >> (8 * i)));
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(start.data()), 5);
        feed(start, Z_NO_FLUSH);
        for (std::uint64_t at = 0; at < length;) {
            std::string piece = zeros.substr(0, std::min<std::uint64_t>(zeros.size(), length - at));
            // The head begins the first piece (it is far shorter than one).
            if (done == 0 && at == 0) piece.replace(0, std::min(head.size(), piece.size()), head);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
            feed(piece, Z_NO_FLUSH);
            at += piece.size();
        }
        std::string end;
        for (int i = 0; i < 4; ++i) end.push_back(static_cast<char>(crc >> (8 * i)));
        feed(end, Z_NO_FLUSH);
        done += length;
    }
    feed({}, Z_FINISH);
    deflateEnd(&zs);
    std::string out("VMSNAPSH", 8);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(snapshot::FORMAT_VERSION >> (8 * i)));
    return out + packed;
}
