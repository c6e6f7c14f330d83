#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// Values by text key within a budget of cost (bytes of pixels, or one per entry): when a new
// value would go over it, the values used longest ago leave first, one by one, so what every frame
// draws stays while what passed by once makes room.
template <class Value>
class LruCache {
public:
    explicit LruCache(std::size_t budget) : budget_(budget) {}
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The value of the key, now the most recently used one; nullptr when it is not kept.
    Value* find(std::string_view key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        if (it->second != order_.begin()) order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }

    // Keeps the value under a key that is not kept yet, and answers it. Older values leave until
    // the new one fits; a value dearer than the whole budget is still kept, alone.
    Value& insert(std::string key, Value value, std::size_t cost) {
        while (!order_.empty() && cost_ + cost > budget_) evict_oldest();
        order_.push_front(Node{std::move(key), std::move(value), cost});
        index_.emplace(std::string_view(order_.front().key), order_.begin());
        cost_ += cost;
        return order_.front().value;
    }

    // Makes the budget smaller or larger, dropping the oldest values that no longer fit.
    void set_budget(std::size_t budget) {
        budget_ = budget;
        while (!order_.empty() && cost_ > budget_) evict_oldest();
    }

    void clear() {
        index_.clear();
        order_.clear();
        cost_ = 0;
    }

    std::size_t size() const { return order_.size(); }
    std::size_t cost() const { return cost_; }
    std::size_t budget() const { return budget_; }

private:
    struct Node {
        std::string key;  // the index holds views of it: a list node never moves
        Value value;
        std::size_t cost;
    };

    void evict_oldest() {
        index_.erase(std::string_view(order_.back().key));
        cost_ -= order_.back().cost;
        order_.pop_back();
    }

    std::size_t budget_;
    std::size_t cost_ = 0;
    std::list<Node> order_;  // most recently used first
    std::unordered_map<std::string_view, typename std::list<Node>::iterator> index_;
};
