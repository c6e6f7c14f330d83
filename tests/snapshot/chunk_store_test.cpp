#include "snapshot/chunk_store.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

// Bytes like a state's: small numbers and flags, with now and then a run of the same byte (in which no
// cut can fall).
std::string state_like(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        const auto value = random();
        if (value % 5000 == 0)
            bytes.append(std::min<std::size_t>(size - bytes.size(), value % 3000), static_cast<char>(value >> 8));
        else
            bytes.push_back(static_cast<char>(value % 40));
    }
    return bytes;
}

std::set<const ChunkStore::Chunk*> chunks_of(const ChunkStore::Packed& packed) {
    std::set<const ChunkStore::Chunk*> chunks;
    for (const auto& chunk : packed.chunks) chunks.insert(chunk.get());
    return chunks;
}

}  // namespace

TEST(ChunkStore, AStateComesBackAsItWasPackedAndIsCutWithinTheChunkSizes) {
    const struct {
        const char* what;
        std::string state;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"shorter than a chunk", state_like(ChunkStore::SMALLEST - 1, 1)},
        {"one chunk exactly", state_like(ChunkStore::SMALLEST, 2)},
        {"a little over one chunk", state_like(ChunkStore::SMALLEST + 1, 3)},
        {"many chunks", state_like(600'000, 4)},
        {"no cut in its bytes", std::string(5 * ChunkStore::LARGEST + 17, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChunkStore store;
        const ChunkStore::Packed packed = store.pack(c.state);
        EXPECT_EQ(ChunkStore::unpack(packed), c.state);
        const std::vector<std::size_t> cuts = ChunkStore::cuts(c.state);
        ASSERT_EQ(cuts.size(), packed.chunks.size());
        std::size_t begin = 0;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            const std::size_t size = cuts[i] - begin;
            EXPECT_LE(size, ChunkStore::LARGEST) << "chunk " << i;
            if (i + 1 < cuts.size()) {
                EXPECT_GE(size, ChunkStore::SMALLEST) << "chunk " << i;
            }
            begin = cuts[i];
        }
        EXPECT_EQ(begin, c.state.size());
    }
}

// The cuts follow the bytes: on bytes that are no state's pattern they come about AVERAGE apart, not
// all at the largest size.
TEST(ChunkStore, TheCutsComeAboutTheAverageApart) {
    const std::string state = state_like(4'000'000, 5);
    const double chunks = static_cast<double>(ChunkStore::cuts(state).size());
    const double mean = static_cast<double>(state.size()) / chunks;
    EXPECT_GT(mean, 0.5 * ChunkStore::AVERAGE);
    EXPECT_LT(mean, 3.0 * ChunkStore::AVERAGE);
}

// A state that differs from an earlier one in a few places, with bytes inserted near its start, shares
// the chunks away from the differences: it costs little more than its changed chunks.
TEST(ChunkStore, AStateLikeAnEarlierOneSharesItsChunks) {
    const std::string first = state_like(2'000'000, 6);
    std::string second = first;
    second.insert(1000, "a few bytes more near the start");
    second[700'000] ^= 1;
    second[1'500'000] ^= 1;
    second.erase(1'800'000, 5);

    ChunkStore store;
    const ChunkStore::Packed a = store.pack(first);
    const std::size_t alone = store.bytes();
    ASSERT_GT(alone, 0u);
    const ChunkStore::Packed b = store.pack(second);
    EXPECT_EQ(ChunkStore::unpack(a), first);
    EXPECT_EQ(ChunkStore::unpack(b), second);

    // Four places changed: each makes a chunk or two of its own (a cut may move by one chunk).
    const auto in_a = chunks_of(a);
    std::size_t own = 0;
    for (const auto* chunk : chunks_of(b)) own += !in_a.count(chunk);
    EXPECT_LE(own, 8u);
    EXPECT_GE(own, 4u);
    EXPECT_LT(store.bytes(), alone + 8 * ChunkStore::LARGEST);
    EXPECT_LT(store.bytes() - alone, alone / 10);

    // Packed without sharing, the same state takes chunks of its own only.
    const ChunkStore::Packed c = store.pack(second, false);
    EXPECT_EQ(ChunkStore::unpack(c), second);
    const auto in_b = chunks_of(b);
    for (const auto* chunk : chunks_of(c)) EXPECT_FALSE(in_a.count(chunk) || in_b.count(chunk));
}

// A chunk lives for as long as a packed state holds it, and the bytes counted follow.
TEST(ChunkStore, AChunkIsFreedWithTheLastStateHoldingIt) {
    const std::string first = state_like(300'000, 7);
    std::string second = first;
    second[150'000] ^= 1;

    ChunkStore store;
    auto a = std::make_unique<ChunkStore::Packed>(store.pack(first));
    const std::size_t alone = store.bytes();
    const std::size_t chunks_alone = store.chunks();
    EXPECT_EQ(chunks_alone, chunks_of(*a).size());
    auto b = std::make_unique<ChunkStore::Packed>(store.pack(second));
    EXPECT_GT(store.bytes(), alone);
    EXPECT_GT(store.chunks(), chunks_alone);

    // The second state keeps what it shares with the first, and only that.
    a.reset();
    EXPECT_EQ(store.chunks(), chunks_of(*b).size());
    EXPECT_EQ(ChunkStore::unpack(*b), second);
    // Packed again, the first state takes its own chunk anew and shares the rest.
    a = std::make_unique<ChunkStore::Packed>(store.pack(first));
    std::set<const ChunkStore::Chunk*> both = chunks_of(*a);
    both.merge(chunks_of(*b));
    EXPECT_EQ(store.chunks(), both.size());
    EXPECT_GT(both.size(), chunks_of(*b).size());
    EXPECT_LE(both.size(), chunks_of(*b).size() + 2);
    EXPECT_EQ(ChunkStore::unpack(*a), first);

    a.reset();
    b.reset();
    EXPECT_EQ(store.bytes(), 0u);
    EXPECT_EQ(store.chunks(), 0u);
}

TEST(ChunkStore, ChunksThatDoNotMakeTheStateAreRefused) {
    ChunkStore store;
    ChunkStore::Packed packed = store.pack(state_like(100'000, 8));
    ChunkStore::Packed longer = packed;
    ++longer.size;
    EXPECT_THROW(ChunkStore::unpack(longer), std::runtime_error);
    ChunkStore::Packed shorter = packed;
    --shorter.size;
    EXPECT_THROW(ChunkStore::unpack(shorter), std::runtime_error);
}
