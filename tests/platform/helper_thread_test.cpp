#include "platform/helper_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// The helper does its half on a thread of its own while the caller does the other, and once
// `finish` returns the caller sees everything the helper wrote.
TEST(HelperThreadTest, HelperHalfRunsBesideTheCallerAndIsSeenAfterFinish) {
    HelperThread helper;
    std::vector<int> values(100000, 0);
    std::thread::id helper_id;
    helper.start([&] {
        helper_id = std::this_thread::get_id();
        for (std::size_t i = values.size() / 2; i < values.size(); ++i) values[i] = int(i);
    });
    for (std::size_t i = 0; i < values.size() / 2; ++i) values[i] = int(i);
    helper.finish();
    EXPECT_NE(helper_id, std::this_thread::get_id());
    for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], int(i)) << i;
}

// Pieces of work come in bursts and after pauses long enough for the helper to fall asleep: each
// one runs exactly once, and after the one before it.
TEST(HelperThreadTest, EveryPieceRunsOnceInOrderAlsoAfterTheHelperSlept) {
    HelperThread helper;
    std::vector<int> done;
    for (int piece = 0; piece < 300; ++piece) {
        if (piece % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (piece % 100 == 49) {
            // Asleep, woken, and the work comes while it looks for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            helper.expect_work();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        helper.start([&done, piece] { done.push_back(piece); });
        if (piece % 3 == 0) helper.finish();  // otherwise the next start waits for it
    }
    helper.finish();
    std::vector<int> expected(300);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(done, expected);
}

// A helper is let go idle, asleep, woken for work that never came, or with work still running: the
// work is finished first.
TEST(HelperThreadTest, LettingGoFinishesTheWorkHandedOver) {
    { HelperThread idle; }
    {
        HelperThread asleep;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    {
        HelperThread woken;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        woken.expect_work();
    }
    bool done = false;
    {
        HelperThread busy;
        busy.start([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            done = true;
        });
    }
    EXPECT_TRUE(done);
}

}  // namespace
