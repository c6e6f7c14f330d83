#include "random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::uint64_t all_ones = std::numeric_limits<std::uint64_t>::max();

// An engine of the full 64-bit range that gives the values a test lists, and counts them.
struct ListedEngine {
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return all_ones; }
    result_type operator()() {
        if (used >= values.size()) throw std::logic_error("the engine ran out of listed values");
        return values[used++];
    }
    std::vector<result_type> values;
    std::size_t used = 0;
};

}  // namespace

// The first draws for a few seeds and ranges: a replay recorded anywhere relies on exactly these.
// Computed once with an implementation of MT19937-64 written apart from this code (in Python, after
// Matsumoto and Nishimura's reference; checked against the standard's 10000th output of the default
// seed, 9981545732273789042) and the same rule: skip draws below 2^64 mod n, answer lo + draw mod n.
TEST(SeededRandom, FirstDrawsForFixedSeedsAreTheGamesOwn) {
    struct Case {
        std::uint64_t seed;
        int lo, hi;
        std::vector<int> draws;
    } cases[] = {
        {0, 0, 9, {4, 7, 3, 8, 6, 8, 3, 4}},
        {1, -400, 400, {-287, 11, -247, 320, -121, -259, -299, -382}},
        {2026, 5, 39, {26, 35, 6, 26, 29, 31, 14, 12}},
        {7, 0, 359, {135, 330, 78, 246, 61, 348, 249, 118}},
        {all_ones,
         INT_MIN,
         INT_MAX,
         {-1543780252, -488815292, -1724556905, 427586790, 922211798, -579494733, 1528928328, -1845028092}},
        {11, 7, 7, {7, 7, 7, 7, 7, 7, 7, 7}},
        {3, -1, 0, {0, 0, 0, 0, 0, -1, 0, -1}},
        {42,
         INT_MAX - 7,
         INT_MAX,
         {2147483646, 2147483640, 2147483642, 2147483646, 2147483645, 2147483644, 2147483640, 2147483640}},
    };
    for (const Case& c : cases) {
        SeededRandom random(c.seed);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.draws.size(); ++i) got.push_back(random.uniform_int(c.lo, c.hi));
        EXPECT_EQ(got, c.draws) << "seed " << c.seed << ", range " << c.lo << " to " << c.hi;
    }
}

// The engine's values below 2^64 mod n would make the low answers more likely: they are skipped, and
// the first value at that limit is taken.
TEST(UniformIntFrom, SkipsTheEnginesValuesBelowTheLastWholeRound) {
    struct Case {
        int lo, hi;
        std::vector<std::uint64_t> engine;
        int answer;
        std::size_t used;
    } cases[] = {
        // n = 3: 2^64 mod 3 = 1, so only 0 is skipped.
        {10, 12, {0, 4}, 11, 2},
        {10, 12, {1}, 11, 1},
        {10, 12, {all_ones}, 10, 1},
        // n = 10: 2^64 mod 10 = 6.
        {0, 9, {0, 5, 6}, 6, 3},
        {0, 9, {all_ones}, 5, 1},
        // n = 3 * 2^30 (from -2^31 to 2^30 - 1): 2^64 mod n = 2^30.
        {INT_MIN, (1 << 30) - 1, {(1u << 30) - 1, 1u << 30}, INT_MIN + (1 << 30), 2},
        // n = 2^32 and n = 1 divide 2^64: nothing is skipped.
        {INT_MIN, INT_MAX, {0}, INT_MIN, 1},
        {INT_MIN, INT_MAX, {0xFFFFFFFFu}, INT_MAX, 1},
        {INT_MIN, INT_MAX, {(std::uint64_t{1} << 32) + 5}, INT_MIN + 5, 1},
        {-4, -4, {0}, -4, 1},
        {-4, -4, {all_ones}, -4, 1},
    };
    for (const Case& c : cases) {
        ListedEngine engine{c.engine};
        EXPECT_EQ(uniform_int_from(engine, c.lo, c.hi), c.answer) << c.lo << " to " << c.hi;
        EXPECT_EQ(engine.used, c.used) << c.lo << " to " << c.hi;
    }
}

TEST(UniformIntFrom, AnEmptyRangeThrowsAndTakesNoDraw) {
    ListedEngine engine{{5}};
    EXPECT_THROW(uniform_int_from(engine, 1, 0), std::invalid_argument);
    EXPECT_THROW(uniform_int_from(engine, INT_MAX, INT_MIN), std::invalid_argument);
    EXPECT_EQ(engine.used, 0u);

    // The seeded source goes on as if the bad call had not been made.
    SeededRandom a(9), b(9);
    EXPECT_THROW(a.uniform_int(3, -3), std::invalid_argument);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.uniform_int(0, 1000), b.uniform_int(0, 1000));
}

TEST(SeededRandom, DrawsStayWithinTheirRange) {
    struct Range {
        int lo, hi;
    } ranges[] = {{0, 9},        {-400, 400}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MAX - 1},
                  {-1, INT_MAX}, {INT_MIN, 0}};
    SeededRandom random(2026);
    for (Range r : ranges) {
        for (int i = 0; i < 20000; ++i) {
            int v = random.uniform_int(r.lo, r.hi);
            ASSERT_TRUE(v >= r.lo && v <= r.hi) << v << " outside " << r.lo << " to " << r.hi;
        }
    }
}

TEST(SeededRandom, EveryValueOfASmallRangeComesUp) {
    struct Range {
        int lo, hi;
    } ranges[] = {{0, 9}, {2, 4}, {-3, 3}, {0, 359}, {INT_MAX - 4, INT_MAX}, {INT_MIN, INT_MIN + 4}};
    SeededRandom random(17);
    for (Range r : ranges) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) seen.insert(random.uniform_int(r.lo, r.hi));
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(r.hi - r.lo + 1)) << r.lo << " to " << r.hi;
        EXPECT_EQ(*seen.begin(), r.lo);
        EXPECT_EQ(*seen.rbegin(), r.hi);
    }
}

TEST(SeededRandom, TheWholeRangeOfIntReachesBothEnds) {
    // Each quarter of the int range, both signs and both parities turn up; no draw repeats among a
    // few thousand out of 2^32.
    SeededRandom random(5);
    int quarters[4] = {};
    int odd = 0;
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        int v = random.uniform_int(INT_MIN, INT_MAX);
        ++quarters[(static_cast<std::int64_t>(v) - INT_MIN) >> 30];
        odd += v & 1;
        seen.insert(v);
    }
    for (int q = 0; q < 4; ++q) EXPECT_GT(quarters[q], 800) << "quarter " << q;
    EXPECT_GT(odd, 1800);
    EXPECT_LT(odd, 2200);
    EXPECT_EQ(seen.size(), 4000u);
}
