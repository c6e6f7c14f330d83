// What reading a snapshot file holds at its most: the heap is counted by this test program's own
// operator new, which notes the size of every block made while a count runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "crafted_snapshots.h"
#include "replay/recording.h"
#include "rovers/rover.h"
#include "snapshot/snapshot.h"
#include "support/crowded_battle.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

// Before each block: its size, and whether it was made while counting.
constexpr std::size_t HEADER = 2 * sizeof(std::size_t);
static_assert(HEADER % alignof(std::max_align_t) == 0);

// The most the heap held beyond what it held when the count began, while `work` ran.
template <typename Work>
std::size_t peak_heap_of(Work work) {
    live = 0;
    peak = 0;
    counting = true;
    work();
    counting = false;
    return peak;
}

// Every form of the plain operators goes through these two, so that no block made by one is freed
// by another's (the sanitizers' own ones among them).
void* counted_new(std::size_t size) noexcept {
    auto* block = static_cast<std::size_t*>(std::malloc(size + HEADER));
    if (!block) return nullptr;
    const bool counted = counting;
    block[0] = size;
    block[1] = counted;
    if (counted) {
        const std::size_t now = live += size;
        std::size_t seen = peak;
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    return reinterpret_cast<char*>(block) + HEADER;
}

void counted_delete(void* pointer) noexcept {
    if (!pointer) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - HEADER);
    if (block[1]) live -= block[0];
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* pointer = counted_new(size)) return pointer;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
void operator delete(void* pointer) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer) noexcept { counted_delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { counted_delete(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { counted_delete(pointer); }

// A crowded battle's state, its drones' trails full, is read holding one copy of it and no more
// than a little besides; only checked, the file is read holding almost nothing.
TEST(UnpackMemory, AStateIsHeldOnceAndACheckedOneNotAtAll) {
    std::string file;
    std::size_t state_size = 0;
    {
        CrowdedBattle battle(3000, 300);
        for (Rover* rover : battle.world.scene->rovers())
            while (rover->map.size() < Rover::MAX_TRAIL)
                rover->map.emplace_back(Position(rover->map.size() * 1.25, -3.5), rover->enemy);
        const std::string state = snapshot::take(battle.world.game);
        state_size = state.size();
        file = snapshot::pack(state);
    }
    ASSERT_GT(state_size, 4u << 20);

    snapshot::Unpacked read;
    const std::size_t whole = peak_heap_of([&] { read = snapshot::unpack(file, BATTLE_RULES_VERSION); });
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.state.size(), state_size);
    EXPECT_LT(whole, state_size + (256u << 10)) << "a state of " << state_size << " bytes";

    snapshot::Unpacked checked;
    const std::size_t check =
        peak_heap_of([&] { checked = snapshot::unpack(file, BATTLE_RULES_VERSION, snapshot::Take::check_only); });
    ASSERT_EQ(checked.error, "");
    EXPECT_EQ(checked.state, "");
    EXPECT_LT(check, 256u << 10);
}

// A crafted file of the most state its battle may hold, zeros after a head that agrees with its
// summary, is checked through holding almost nothing (such a file once held 256 MB twice over), and
// only a continued battle holds its state, once.
TEST(UnpackMemory, ACompressionBombIsCheckedThroughInLittleMemory) {
    const double seconds = 120;
    const std::uint64_t most = snapshot::most_state(seconds, 30);
    ASSERT_GT(most, 8u << 20);
    ASSERT_LT(most, snapshot::MAX_STATE);
    const std::string file = file_of_zeros(state_head(seconds), most, seconds);
    EXPECT_LT(file.size(), most / 500);

    snapshot::Unpacked checked;
    const std::size_t check = peak_heap_of([&] { checked = snapshot::unpack_kept(file, snapshot::Take::check_only); });
    EXPECT_EQ(checked.error, "");
    EXPECT_LT(check, 256u << 10);

    snapshot::Unpacked read;
    const std::size_t whole = peak_heap_of([&] { read = snapshot::unpack_kept(file); });
    EXPECT_EQ(read.state.size(), most);
    EXPECT_LT(whole, most + (256u << 10));

    // One byte more than such a battle can hold is refused before anything is inflated.
    EXPECT_EQ(snapshot::unpack_kept(file_of_zeros(state_head(seconds), most + 1, seconds)).error,
              "corrupted data (more state than a battle of 120 s can hold)");
}
