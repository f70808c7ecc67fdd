#pragma once
// A least-recently-used map bounded both by entry count and by a summed cost (texels for text
// textures). Evicted values go to a callback, which frees whatever GPU memory they hold.

#include <cassert>
#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace hf {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache {
 public:
  using EvictFn = std::function<void(Value&)>;

  /// [Limit: max_entries >= 1, max_cost >= 1]
  LruCache(size_t max_entries, size_t max_cost, EvictFn on_evict = {})
      : max_entries_(max_entries), max_cost_(max_cost), on_evict_(std::move(on_evict)) {
    assert(max_entries_ >= 1 && max_cost_ >= 1);
  }
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;
  ~LruCache() { clear(); }

  /// The value for `key`, marked most recently used, or nullptr.
  Value* find(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->value;
  }

  /// Inserts (or replaces) `key`, then evicts the least recently used entries until both bounds
  /// hold again. The new entry itself is never evicted, even when its cost alone is over budget.
  Value& insert(const Key& key, Value value, size_t cost) {
    if (auto it = index_.find(key); it != index_.end()) erase_node(it->second);
    order_.push_front(Node{key, std::move(value), cost});
    index_.emplace(key, order_.begin());
    cost_ += cost;
    while (order_.size() > 1 && (order_.size() > max_entries_ || cost_ > max_cost_)) {
      erase_node(std::prev(order_.end()));
    }
    return order_.front().value;
  }

  void clear() {
    while (!order_.empty()) erase_node(std::prev(order_.end()));
  }

  /// Drops every entry whose value `pred` picks, through the eviction callback.
  template <typename Pred>
  void erase_if(Pred pred) {
    for (auto it = order_.begin(); it != order_.end();) {
      auto next = std::next(it);
      if (pred(it->value)) erase_node(it);
      it = next;
    }
  }

  size_t size() const { return order_.size(); }
  size_t cost() const { return cost_; }

 private:
  struct Node {
    Key key;
    Value value;
    size_t cost;
  };
  using Iter = typename std::list<Node>::iterator;

  void erase_node(Iter it) {
    if (on_evict_) on_evict_(it->value);
    cost_ -= it->cost;
    index_.erase(it->key);
    order_.erase(it);
  }

  size_t max_entries_;
  size_t max_cost_;
  EvictFn on_evict_;
  size_t cost_ = 0;
  std::list<Node> order_;  // Front is the most recently used.
  std::unordered_map<Key, Iter, Hash> index_;
};

}  // namespace hf
