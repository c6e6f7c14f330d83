/*
 * Packs a state into compressed chunks that several packed states can share, and puts it together
 * again. The cuts follow the content, not fixed offsets, so a change in one place leaves most
 * distant chunks as they were, and pack() finds those by key instead of compressing them again.
 * The store holds chunks weakly: a chunk lives as long as some packed state holds it, and its
 * table entry stays behind until a sweep.
 */
#include "snapshot/chunk_store.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <stdexcept>

#include "snapshot/state_stream.h"

namespace {

// The rolling hash's byte values: 64-bit numbers from splitmix64, so that every bit of a byte
// reaches every bit of the hash.
constexpr std::array<std::uint64_t, 256> make_gear() {
    std::array<std::uint64_t, 256> gear{};
    std::uint64_t state = 0x76656c6d6f7261ULL;
    for (auto& value : gear) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        value = z ^ (z >> 31);
    }
    return gear;
}
constexpr std::array<std::uint64_t, 256> GEAR = make_gear();

// The hash shifts one bit a byte, so its top bit depends on the last 64 bytes; a cut falls where its
// top bits are all zero, one place in AVERAGE.
constexpr int CUT_BITS = std::countr_zero(ChunkStore::AVERAGE);
// With an AVERAGE of 2^n these are the top n bits, which is why it must be a power of two.
constexpr std::uint64_t CUT_MASK = ((std::uint64_t{1} << CUT_BITS) - 1) << (64 - CUT_BITS);
static_assert(std::has_single_bit(ChunkStore::AVERAGE));

}  // namespace

struct ChunkStore::Chunk {
    Chunk(std::string compressed, std::size_t size, std::shared_ptr<std::atomic<std::size_t>> counter)
        : compressed(std::move(compressed)), size(size), counter(std::move(counter)) {
        *this->counter += this->compressed.size();
    }
    ~Chunk() { *counter -= compressed.size(); }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    const std::string compressed;
    const std::size_t size;
    // Shared with the store, because a packed state may keep its chunks longer than the store
    // lives.
    const std::shared_ptr<std::atomic<std::size_t>> counter;
};

ChunkStore::ChunkStore() : counter_(std::make_shared<std::atomic<std::size_t>>(0)) {}

ChunkStore::~ChunkStore() = default;

std::vector<std::size_t> ChunkStore::cuts(std::string_view state) {
    std::vector<std::size_t> ends;
    ends.reserve(state.size() / AVERAGE + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(state.data());
    std::size_t begin = 0;
    while (begin < state.size()) {
        const std::size_t left = state.size() - begin;
        // A rest this short becomes the last chunk whole; this also keeps the 64 bytes read below
        // inside the state.
        if (left <= SMALLEST) {
            ends.push_back(state.size());
            break;
        }
        const std::size_t last = begin + std::min(left, LARGEST);
        // The hash starts afresh in every chunk, over the bytes a cut may follow.
        std::size_t at = begin + SMALLEST - 64;
        std::uint64_t hash = 0;
        // These 64 bytes fill the hash before the first test. Older bytes would have been shifted
        // out anyway, so a cut depends only on the 64 bytes before it, and cuts can fall into step
        // again after an insertion.
        for (; at < begin + SMALLEST; ++at) hash = (hash << 1) + GEAR[bytes[at]];
        while (at < last && (hash & CUT_MASK) != 0) hash = (hash << 1) + GEAR[bytes[at++]];
        ends.push_back(at);
        begin = at;
    }
    return ends;
}

ChunkStore::Key ChunkStore::key_of(std::string_view bytes) {
    // Two unrelated 64-bit hashes: the fingerprint of the state hash and the standard library's.
    return {fingerprint(bytes), std::hash<std::string_view>{}(bytes)};
}

std::size_t ChunkStore::chunks() const {
    std::lock_guard lock(mutex_);
    std::size_t alive = 0;
    // Counts the living, as held_ may still list chunks that are gone.
    for (const auto& [key, chunk] : held_) alive += !chunk.expired();
    return alive;
}

void ChunkStore::sweep() {
    std::erase_if(held_, [](const auto& entry) { return entry.second.expired(); });
    // Needs the mutex held by the caller. Waiting for the table to double keeps sweeps rare: 300
    // entries left give 1024, 5000 give 10000.
    sweep_at_ = std::max<std::size_t>(1024, 2 * held_.size());
}

ChunkStore::Packed ChunkStore::pack(std::string_view state, bool share) {
    Packed packed;
    packed.size = state.size();
    const std::vector<std::size_t> ends = cuts(state);
    packed.chunks.reserve(ends.size());
    std::size_t begin = 0;
    for (const std::size_t end : ends) {
        const std::string_view bytes = state.substr(begin, end - begin);
        begin = end;
        const Key key = key_of(bytes);
        if (share) {
            // Locked only for the lookup and later the entry, not while compressing. Two threads
            // may thus compress the same chunk; the later entry replaces the earlier, and both
            // packed states stay whole.
            std::lock_guard lock(mutex_);
            if (auto it = held_.find(key); it != held_.end())
                if (auto chunk = it->second.lock()) {
                    packed.chunks.push_back(std::move(chunk));
                    continue;
                }
        }
        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        std::string compressed(size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::runtime_error("cannot compress a chunk of a state");
        compressed.resize(size);
        // The buffer was sized for the worst case; without this each chunk would keep that room,
        // uncounted.
        compressed.shrink_to_fit();
        auto chunk = std::make_shared<const Chunk>(std::move(compressed), bytes.size(), counter_);
        {
            std::lock_guard lock(mutex_);
            held_[key] = chunk;
            if (held_.size() >= sweep_at_) sweep();
        }
        packed.chunks.push_back(std::move(chunk));
    }
    return packed;
}

std::string ChunkStore::unpack(const Packed& packed) {
    std::string state(packed.size, '\0');
    std::size_t at = 0;
    for (const auto& chunk : packed.chunks) {
        // Since `at` never passes packed.size, the subtraction cannot wrap, and no chunk is
        // written beyond the buffer.
        if (chunk->size > packed.size - at) throw std::runtime_error("the chunks of a state outgrow it");
        uLongf size = static_cast<uLongf>(chunk->size);
        if (uncompress(reinterpret_cast<Bytef*>(state.data() + at), &size,
                       reinterpret_cast<const Bytef*>(chunk->compressed.data()),
                       static_cast<uLong>(chunk->compressed.size())) != Z_OK ||
            size != chunk->size)
            throw std::runtime_error("a chunk of a state does not decompress");
        at += chunk->size;
    }
    // Chunks of 40 and 50 bytes for a size of 100 end here, not as a state with ten zero bytes at
    // its end.
    if (at != packed.size) throw std::runtime_error("the chunks of a state fall short of it");
    return state;
}
