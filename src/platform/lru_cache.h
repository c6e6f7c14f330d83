#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Values by text key within a budget of cost (bytes of pixels, or one per entry). When a new value
// would go over it, the values used longest ago leave, a quarter of the budget's worth at a time,
// so what every frame draws stays while what passed by once makes room; nothing is dropped all at
// once. A hit only stamps the value with the time of use, which keeps it cheap.
//
// Lookups go through a flat table of hashes beside the map: a key is compared only where its whole
// hash matches, so a hit reads one slot and the entry itself rather than walking the map's nodes.
template <class Value>
class LruCache {
public:
    explicit LruCache(std::size_t budget) : budget_(budget) {}
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The value of the key, now the most recently used one; nullptr when it is not kept.
    Value* find(std::string_view key) {
        if (slots_.empty()) return nullptr;
        const std::size_t hash = Hash{}(key);
        for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (!slot.entry) return nullptr;
            if (slot.hash == hash && slot.entry->first == key) {
                slot.entry->second.used = ++clock_;
                return &slot.entry->second.value;
            }
        }
    }

    // Keeps the value under a key that is not kept yet, and answers it. Older values leave until
    // the new one fits; a value dearer than the whole budget is still kept, alone.
    Value& insert(std::string key, Value value, std::size_t cost) {
        if (cost_ + cost > budget_) shrink_to(budget_ - std::min(budget_, budget_ / 4 + cost));
        auto [it, added] = map_.try_emplace(std::move(key), Node{std::move(value), cost, ++clock_});
        if (added) {
            cost_ += cost;
            if (2 * map_.size() > slots_.size())
                reindex();
            else
                add_slot(*it);
        }
        return it->second.value;
    }

    // Makes the budget smaller or larger, dropping the oldest values that no longer fit.
    void set_budget(std::size_t budget) {
        budget_ = budget;
        if (cost_ > budget_) shrink_to(budget_);
    }

    // Calls `tell()` before any value leaves, while every value is still kept: a user that holds on
    // to values for a while (pointers into the cache) lets go of them there.
    void before_dropping(std::function<void()> tell) { before_dropping_ = std::move(tell); }

    void clear() {
        if (!map_.empty() && before_dropping_) before_dropping_();
        map_.clear();
        slots_.clear();
        cost_ = 0;
    }

    std::size_t size() const { return map_.size(); }
    std::size_t cost() const { return cost_; }

private:
    struct Node {
        Value value;
        std::size_t cost;
        std::uint64_t used;  // the time of the last use, counted in uses
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    // Drops the values used longest ago until the rest cost at most `target`.
    void shrink_to(std::size_t target) {
        if (cost_ <= target) return;
        if (before_dropping_) before_dropping_();
        std::vector<std::pair<std::uint64_t, typename Map::iterator>> by_age;
        by_age.reserve(map_.size());
        for (auto it = map_.begin(); it != map_.end(); ++it) by_age.push_back({it->second.used, it});
        std::sort(by_age.begin(), by_age.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [used, it] : by_age) {
            if (cost_ <= target) break;
            cost_ -= it->second.cost;
            map_.erase(it);
        }
        reindex();
    }

    using Map = std::unordered_map<std::string, Node, Hash, std::equal_to<>>;
    using Entry = typename Map::value_type;
    // A table slot: the whole hash of the key and its entry in the map; nullptr when empty.
    struct Slot {
        std::size_t hash = 0;
        Entry* entry = nullptr;
    };

    void add_slot(Entry& entry) {
        const std::size_t hash = Hash{}(entry.first);
        std::size_t i = hash & (slots_.size() - 1);
        while (slots_[i].entry) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = {hash, &entry};
    }

    // Builds the table anew, at most half full (a power of two in size); the map's entries stay
    // where they are, so only the table changes.
    void reindex() {
        std::size_t n = 16;
        while (n < 2 * map_.size()) n *= 2;
        slots_.assign(n, Slot{});
        for (Entry& entry : map_) add_slot(entry);
    }

    std::size_t budget_;
    std::size_t cost_ = 0;
    std::uint64_t clock_ = 0;
    Map map_;
    std::vector<Slot> slots_;
    std::function<void()> before_dropping_;
};
