#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Battle states kept compressed, each piece of bytes held once however many states share it.
//
// The states a long replay passes hold mostly the same bytes: a wreck's place and trail never change
// again, and the drones of a battle keep their order. So a state is cut into chunks where its own
// bytes say (a rolling hash over the last 64 bytes hits a pattern), not at fixed offsets, and a chunk
// that is already held by an earlier state is shared rather than compressed and kept again. Bytes
// inserted or changed early in a state move the cuts only near them: the chunks after them are the
// same as before.
//
// Chunks are known by two unrelated 64-bit hashes of their bytes, not by the bytes themselves. Should
// two chunks ever share both, a state would come back otherwise than packed; a replay's jump compares
// the battle with its recording before it lands, and stops there.
//
// A chunk lives for as long as some packed state holds it; bytes() counts the compressed bytes of the
// chunks alive. pack() may run on one thread while packed states are dropped or unpacked on others.
class ChunkStore {
public:
    struct Chunk;
    // A state as chunks, in order.
    struct Packed {
        std::vector<std::shared_ptr<const Chunk>> chunks;
        std::size_t size = 0;  // of the state
    };

    // The cuts fall where the rolling hash's low bits are zero, so that a chunk is about AVERAGE
    // bytes long; none is shorter than SMALLEST (but the last) nor longer than LARGEST.
    static constexpr std::size_t SMALLEST = 1024;
    static constexpr std::size_t AVERAGE = 4096;
    static constexpr std::size_t LARGEST = 32768;

    ChunkStore();
    ~ChunkStore();
    ChunkStore(const ChunkStore&) = delete;
    ChunkStore& operator=(const ChunkStore&) = delete;

    // The state as chunks: those held already are shared, the others compressed (zlib). With `share`
    // false every chunk is compressed anew, as though the state were packed alone (for measuring what
    // sharing gains). Throws std::bad_alloc or std::runtime_error when a chunk cannot be compressed.
    Packed pack(std::string_view state, bool share = true);
    // The state again. Throws std::runtime_error should a chunk not decompress to its size.
    static std::string unpack(const Packed& packed);

    // The compressed bytes of the chunks that packed states hold, each counted once.
    std::size_t bytes() const { return counter_->load(); }
    // The chunks alive.
    std::size_t chunks() const;

    // Where a state is cut: the end of each chunk, ascending, the last at the state's size.
    static std::vector<std::size_t> cuts(std::string_view state);

private:
    struct Key {
        std::uint64_t first;
        std::uint64_t second;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return static_cast<std::size_t>(key.first); }
    };
    static Key key_of(std::string_view bytes);
    // Forgets the chunks no packed state holds any more.
    void sweep();

    std::shared_ptr<std::atomic<std::size_t>> counter_;  // shared with the chunks, which may outlive the store
    mutable std::mutex mutex_;
    std::unordered_map<Key, std::weak_ptr<const Chunk>, KeyHash> held_;
    std::size_t sweep_at_ = 1024;
};
