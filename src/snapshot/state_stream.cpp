/*
 * Turns the archive's primitives into bytes and back, and hashes those bytes. A writer appends to
 * out_; numbers and texts then call wrote(), which calls flush() once out_ reaches flush_at_. A
 * plain writer's flush() does nothing, while a hasher's folds whole blocks into hash_ and drops
 * them. The reader moves pos_ through a view of its input, whose bytes have to outlive it, and
 * throws at the first value it cannot take.
 */
#include "snapshot/state_stream.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t BLOCK = 64 * 1024;

// Interleaves the signs so that small negatives stay short as varints: 0, -1, 1, -2 become 0, 1,
// 2, 3. For a negative, value >> 63 is all ones and flips the shifted bits.
std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// The primes and steps of the fingerprint: 64-bit multiply-and-rotate rounds over four lanes of 8
// bytes, the lanes merged at the end, and a final mix so that every input bit reaches every output
// bit.
constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t P4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t P5 = 0x27D4EB2F165667C5ULL;

// Builds the word byte by byte, lowest first, so the hash does not depend on the machine's byte
// order and `p` needs no alignment.
std::uint64_t word64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
std::uint64_t word32(const unsigned char* p) {
    return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 | std::uint64_t{p[3]} << 24;
}
std::uint64_t round(std::uint64_t lane, std::uint64_t input) { return std::rotl(lane + input * P2, 31) * P1; }
std::uint64_t merge(std::uint64_t hash, std::uint64_t lane) { return (hash ^ round(0, lane)) * P1 + P4; }

// Takes 32 bytes at a time, then the rest in steps of 8, 4 and 1: 45 bytes make one full round,
// then one step of each size.
std::uint64_t hash_block(std::string_view bytes, std::uint64_t seed) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    std::uint64_t hash;
    if (bytes.size() >= 32) {
        std::uint64_t v1 = seed + P1 + P2, v2 = seed + P2, v3 = seed, v4 = seed - P1;
        for (; end - p >= 32; p += 32) {
            v1 = round(v1, word64(p));
            v2 = round(v2, word64(p + 8));
            v3 = round(v3, word64(p + 16));
            v4 = round(v4, word64(p + 24));
        }
        hash = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
        hash = merge(merge(merge(merge(hash, v1), v2), v3), v4);
    } else {
        hash = seed + P5;
    }
    hash += bytes.size();
    for (; end - p >= 8; p += 8) hash = std::rotl(hash ^ round(0, word64(p)), 27) * P1 + P4;
    if (end - p >= 4) {
        hash = std::rotl(hash ^ word32(p) * P1, 23) * P2 + P3;
        p += 4;
    }
    for (; p < end; ++p) hash = std::rotl(hash ^ *p * P5, 11) * P1;
    hash ^= hash >> 33;
    hash *= P2;
    hash ^= hash >> 29;
    hash *= P3;
    hash ^= hash >> 32;
    return hash;
}

}  // namespace

void StateWriter::put(std::uint64_t& value) {
    // Ten bytes are enough: nine carry 63 bits and the tenth the last one. 300 gives 0xAC 0x02:
    // its low seven bits with the continuation bit set, then 300 >> 7.
    char bytes[10];
    int n = 0;
    std::uint64_t v = value;
    while (v >= 0x80) {
        bytes[n++] = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    bytes[n++] = static_cast<char>(v);
    out_.append(bytes, static_cast<std::size_t>(n));
    wrote();
}

void StateWriter::put(std::int64_t& value) {
    std::uint64_t z = zigzag(value);
    put(z);
}

// A writer takes every value as it is (a hash of the battle must never stop the game); what the rules
// cannot take is refused when read back.
void StateWriter::put(double& value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(bits >> (8 * i));
    out_.append(bytes, 8);
    wrote();
}

void StateWriter::put(std::string& value, std::size_t /*limit*/) {
    std::uint64_t size = value.size();
    put(size);
    out_.append(value);
    wrote();
}

StateHasher::StateHasher() : hash_(0) {
    out_.reserve(2 * BLOCK);
    flush_at_ = BLOCK;
}

// Folds in whole blocks only and moves the rest to the front: of 150000 bytes, two blocks go and
// 18928 bytes stay. A later call changes nothing in the result, as blocks are cut by byte count
// alone.
void StateHasher::flush() {
    std::size_t done = 0;
    for (; out_.size() - done >= BLOCK; done += BLOCK) hash_ = hash_block({out_.data() + done, BLOCK}, hash_);
    out_.erase(0, done);
}

// Flushes first, since booleans skip wrote() and may have filled a block. The rest is hashed
// without changing hash_, so the walk can go on afterwards. An exact multiple of BLOCK ends with
// an empty block, here as in fingerprint().
std::uint64_t StateHasher::value() {
    flush();
    return hash_block(out_, hash_);
}

std::uint64_t fingerprint(std::string_view bytes) {
    std::uint64_t hash = 0;
    for (; bytes.size() >= BLOCK; bytes.remove_prefix(BLOCK)) hash = hash_block(bytes.substr(0, BLOCK), hash);
    return hash_block(bytes, hash);
}

void StateReader::put(bool& value) {
    if (pos_ >= in_.size()) fail("the state ends early");
    unsigned char b = static_cast<unsigned char>(in_[pos_++]);
    if (b > 1) fail("a yes-or-no value that is neither");
    value = b == 1;
}

void StateReader::put(std::uint64_t& value) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos_ >= in_.size()) fail("the state ends early");
        auto b = static_cast<unsigned char>(in_[pos_++]);
        // The tenth byte may only carry the top bit of 64.
        if (shift == 63 && b > 1) fail("a malformed number");
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) {
            value = v;
            return;
        }
    }
    fail("a malformed number");
}

void StateReader::put(std::int64_t& value) {
    std::uint64_t z = 0;
    put(z);
    value = unzigzag(z);
}

void StateReader::put(double& value) {
    // pos_ never passes the end of the input, so this subtraction cannot wrap.
    if (in_.size() - pos_ < 8) fail("the state ends early");
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(in_[pos_ + i]);
    pos_ += 8;
    value = std::bit_cast<double>(bits);
    if (!std::isfinite(value)) fail("a value that is no finite number");
}

void StateReader::put(std::string& value, std::size_t limit) {
    std::uint64_t size = 0;
    put(size);
    if (size > limit) fail("a text too long");
    if (size > in_.size() - pos_) fail("the state ends early");
    value.assign(in_.substr(pos_, static_cast<std::size_t>(size)));
    pos_ += static_cast<std::size_t>(size);
}

std::string StateReader::where() const { return " (at byte " + std::to_string(pos_) + " of the state)"; }
