#include "platform/lru_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LruCache, FindsWhatItKeeps) {
    LruCache<int> cache(100);
    cache.insert("a", 1, 10);
    cache.insert("b", 2, 10);
    ASSERT_NE(cache.find("a"), nullptr);
    EXPECT_EQ(*cache.find("a"), 1);
    EXPECT_EQ(*cache.find(std::string("b")), 2);
    EXPECT_EQ(cache.find("c"), nullptr);
    EXPECT_EQ(cache.cost(), 20u);
}

// A crowded map: the labels drawn every frame stay while a stream of new ones passes through, and
// the cache never holds more than its budget.
TEST(LruCache, WhatIsUsedEveryFrameStaysWhenFull) {
    LruCache<int> cache(1000);
    for (int frame = 0; frame < 50; ++frame) {
        for (int label = 0; label < 20; ++label) {
            std::string key = "wreck " + std::to_string(label);
            if (!cache.find(key)) cache.insert(key, label, 10);
        }
        for (int passing = 0; passing < 30; ++passing)
            cache.insert("new " + std::to_string(frame * 30 + passing), 0, 10);
        EXPECT_LE(cache.cost(), 1000u);
        if (frame == 0) continue;
        for (int label = 0; label < 20; ++label)
            EXPECT_NE(cache.find("wreck " + std::to_string(label)), nullptr) << "frame " << frame << " label " << label;
    }
    // Never emptied whole: most of the budget is in use.
    EXPECT_GE(cache.cost(), 700u);
}

TEST(LruCache, TheLeastRecentlyUsedLeaveFirst) {
    LruCache<int> cache(40);
    for (const char* key : {"a", "b", "c", "d"}) cache.insert(key, 0, 10);
    cache.find("a");  // now b is the oldest, then c
    cache.insert("e", 0, 10);
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_NE(cache.find("a"), nullptr);
    EXPECT_NE(cache.find("e"), nullptr);
    EXPECT_LE(cache.cost(), 40u);
}

TEST(LruCache, AValueDearerThanTheBudgetIsKeptAlone) {
    LruCache<int> cache(50);
    cache.insert("small", 1, 10);
    cache.insert("huge", 2, 80);
    EXPECT_EQ(cache.find("small"), nullptr);
    ASSERT_NE(cache.find("huge"), nullptr);
    EXPECT_EQ(cache.size(), 1u);
    cache.set_budget(10);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.cost(), 0u);
}

// Thousands of keys coming and going, many sharing a start and differing in one character: each key
// kept answers its own value, each one dropped answers nothing, whatever the table went through.
TEST(LruCache, EveryKeyKeptIsFoundWithItsValueAndNoOther) {
    LruCache<int> cache(1500);
    for (int i = 0; i < 6000; ++i) {
        std::string key = "Peon #" + std::to_string(i);
        ASSERT_EQ(cache.find(key), nullptr) << key;
        cache.insert(key, i, 1);
        if (i % 7 == 0) cache.set_budget(i % 2 ? 1500 : 1400);
    }
    std::size_t found = 0;
    for (int i = 0; i < 6000; ++i) {
        const int* value = cache.find("Peon #" + std::to_string(i));
        if (!value) continue;
        ++found;
        EXPECT_EQ(*value, i);
    }
    EXPECT_EQ(found, cache.size());
    EXPECT_GE(found, 1000u);
    for (int i = 5900; i < 6000; ++i) EXPECT_NE(cache.find("Peon #" + std::to_string(i)), nullptr) << i;
    EXPECT_EQ(cache.find("Peon #"), nullptr);
    EXPECT_EQ(cache.find(""), nullptr);
    cache.clear();
    EXPECT_EQ(cache.find("Peon #5999"), nullptr);
    cache.insert("Peon #5999", 1, 1);
    EXPECT_EQ(*cache.find("Peon #5999"), 1);
}

// The cache tells before a value leaves, while every value is still there, whichever way it leaves
// (making room, a smaller budget, emptying); it says nothing while values only come in.
TEST(LruCache, TellsBeforeAnyValueLeaves) {
    LruCache<int> cache(30);
    std::vector<std::size_t> sizes_when_told;
    cache.before_dropping([&] { sizes_when_told.push_back(cache.size()); });
    for (const char* key : {"a", "b", "c"}) cache.insert(key, 0, 10);
    cache.set_budget(30);
    EXPECT_TRUE(sizes_when_told.empty());
    cache.insert("d", 0, 10);  // makes room
    ASSERT_EQ(sizes_when_told, std::vector<std::size_t>{3});
    EXPECT_LT(cache.size(), 4u);
    const std::size_t before = cache.size();
    cache.set_budget(10);
    ASSERT_EQ(sizes_when_told.size(), 2u);
    EXPECT_EQ(sizes_when_told[1], before);
    cache.clear();
    ASSERT_EQ(sizes_when_told.size(), 3u);
    EXPECT_EQ(sizes_when_told[2], 1u);
    cache.clear();  // nothing left to drop
    EXPECT_EQ(sizes_when_told.size(), 3u);
}

}  // namespace
