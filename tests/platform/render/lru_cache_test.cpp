/*
 * Each test records the values handed to the cache's callback, in order, which shows that passing
 * a count or cost limit, replacing a key and clearing all give up the old value exactly once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/lru_cache.h"

namespace hf {
namespace {

TEST(LruCache, EvictsLeastRecentlyUsedByCountAndByCost) {
  std::vector<int> evicted;
  // Holds at most 3 entries with a total cost of at most 100.
  LruCache<std::string, int> cache(3, 100, [&](int& v) { evicted.push_back(v); });
  cache.insert("a", 1, 10);
  cache.insert("b", 2, 10);
  cache.insert("c", 3, 10);
  ASSERT_NE(cache.find("a"), nullptr);  // "a" is now the most recent; "b" the oldest.
  cache.insert("d", 4, 10);
  EXPECT_EQ(evicted, std::vector<int>{2});
  EXPECT_EQ(cache.find("b"), nullptr);
  EXPECT_EQ(cache.size(), 3u);

  // Cost: a 75-texel entry brings the sum to 105, so the oldest ("c") goes; 95 fits again.
  cache.insert("big", 5, 75);
  EXPECT_EQ(evicted, (std::vector<int>{2, 3}));
  EXPECT_EQ(cache.cost(), 95u);
  EXPECT_NE(cache.find("a"), nullptr);
  EXPECT_NE(cache.find("d"), nullptr);
  EXPECT_NE(cache.find("big"), nullptr);
}

TEST(LruCache, OversizedEntryStaysAndReplacingAKeyFreesTheOldValue) {
  std::vector<int> evicted;
  LruCache<std::string, int> cache(4, 50, [&](int& v) { evicted.push_back(v); });
  cache.insert("x", 1, 10);
  // 10 + 500 is over the limit of 50, so "x" goes; "huge" alone is still over it but stays.
  cache.insert("huge", 2, 500);
  EXPECT_EQ(evicted, std::vector<int>{1});
  ASSERT_NE(cache.find("huge"), nullptr) << "the entry just made is always kept";
  // The old cost goes with the old value: 500 is taken off before 5 is added.
  cache.insert("huge", 3, 5);
  EXPECT_EQ(evicted, (std::vector<int>{1, 2}));
  EXPECT_EQ(*cache.find("huge"), 3);
  EXPECT_EQ(cache.cost(), 5u);
  cache.clear();
  EXPECT_EQ(evicted, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace hf
