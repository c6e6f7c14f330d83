#include "platform/helper_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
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

// A piece that throws ends the share on both threads: no piece starts after it, the piece under way
// on the other thread is finished before `share` returns (it still uses the work, which lives on
// the caller's stack), `share` throws what the piece threw, and the helper serves the next share and
// is let go. One thread's piece waits for the other's to begin, so both are in the share.
TEST(HelperThreadTest, APieceThatThrowsEndsTheShareOnBothThreads) {
    enum Thrower { nobody, caller, helper_thread };
    for (Thrower thrower : {nobody, caller, helper_thread}) {
        SCOPED_TRACE(thrower == nobody   ? "nobody throws"
                     : thrower == caller ? "the caller's piece throws"
                                         : "the helper's piece throws");
        constexpr int pieces = 64;
        std::atomic<int> started{0}, finished{0}, started_after_throw{0};
        std::atomic<bool> helper_began{false}, thrown{false};
        {
            HelperThread helper;
            const std::thread::id caller_id = std::this_thread::get_id();
            auto wait_for = [](const std::atomic<bool>& flag) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!flag && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            };
            auto work = [&](int) {
                if (thrown) ++started_after_throw;
                ++started;
                const bool on_caller = std::this_thread::get_id() == caller_id;
                if (on_caller) {
                    wait_for(helper_began);  // the helper is in the share
                } else {
                    helper_began = true;
                }
                if (thrower != nobody && on_caller == (thrower == caller)) {
                    thrown = true;
                    throw std::runtime_error("piece failed");
                }
                if (thrower != nobody) {
                    wait_for(thrown);  // under way while the other thread throws
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ++finished;
            };
            std::string what;
            try {
                helper.share(pieces, work);
            } catch (const std::runtime_error& e) {
                what = e.what();
            }
            if (thrower == nobody) {
                EXPECT_EQ(what, "");
                EXPECT_EQ(finished, pieces);
            } else {
                EXPECT_EQ(what, "piece failed");
                EXPECT_EQ(started_after_throw, 0);
                EXPECT_EQ(finished, started - 1);  // all but the one that threw, before share returned
                EXPECT_LT(started, pieces);
            }
            EXPECT_TRUE(helper_began);
            // The helper goes on serving.
            std::atomic<int> next_share{0};
            helper.share(5, [&](int) { ++next_share; });
            EXPECT_EQ(next_share, 5);
        }  // and the destructor returns
    }
}

}  // namespace
