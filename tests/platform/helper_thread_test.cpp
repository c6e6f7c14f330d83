#include "platform/helper_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Every piece of every share runs exactly once, and what it wrote is seen when the share returns:
// shares back to back, after the helper fell asleep, after it was woken ahead of the work, of no
// piece, of one and of many.
TEST(HelperThreadTest, EveryPieceRunsOnceAndIsSeenWhenTheShareReturns) {
    HelperThread helper;
    for (int round = 0; round < 200; ++round) {
        if (round % 50 == 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (round % 50 == 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            helper.expect_work();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        const int pieces = round % 7 == 0 ? round % 3 : 1 + round % 40;
        std::vector<int> runs(std::size_t(pieces) + 1, 0);
        std::vector<long> sums(std::size_t(pieces) + 1, 0);
        helper.share(pieces, [&](int piece) {
            ++runs[std::size_t(piece)];
            for (int i = 0; i <= piece * 100; ++i) sums[std::size_t(piece)] += i;
        });
        for (int piece = 0; piece < pieces; ++piece) {
            ASSERT_EQ(runs[std::size_t(piece)], 1) << "round " << round << ", piece " << piece;
            ASSERT_EQ(sums[std::size_t(piece)], long(piece * 100) * (piece * 100 + 1) / 2) << "round " << round;
        }
        ASSERT_EQ(runs[std::size_t(pieces)], 0);
    }
}

// Two pieces run side by side: each waits until the other has begun, which only two threads can do.
// So it goes with a new helper, one that fell asleep, and one woken ahead of the work, again and
// again.
TEST(HelperThreadTest, TheHelperTakesPiecesBesideTheCaller) {
    HelperThread helper;
    enum Before { nothing, sleep, expect_work };
    for (Before before : {nothing, sleep, expect_work, expect_work, sleep, nothing}) {
        if (before == sleep) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (before == expect_work) {
            helper.expect_work();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        std::atomic<int> begun{0};
        std::atomic<bool> met{true};
        std::vector<std::thread::id> by(2);
        helper.share(2, [&](int piece) {
            by[std::size_t(piece)] = std::this_thread::get_id();
            ++begun;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (begun < 2) {
                if (std::chrono::steady_clock::now() > until) {
                    met = false;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        EXPECT_TRUE(met) << "after " << before;
        EXPECT_NE(by[0], by[1]) << "after " << before;
    }
}

// A helper is let go idle, asleep, woken for work that never came, or right after a share.
TEST(HelperThreadTest, LettingGoNeverWaitsForever) {
    { HelperThread idle; }
    {
        HelperThread asleep;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        HelperThread woken;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        woken.expect_work();
    }
    std::atomic<int> done{0};
    {
        HelperThread used;
        used.share(3, [&done](int) { ++done; });
    }
    EXPECT_EQ(done, 3);
}

}  // namespace
