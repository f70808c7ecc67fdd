#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"

namespace hf {
namespace {

using test::LogCapture;
using test::TempDir;

using Seen = std::vector<std::string>;

void observe(Prefs& prefs, Seen& seen) {
  prefs.set_write_observer([&seen](std::string_view key, std::string_view, std::string_view value) {
    seen.push_back(std::string(key) + "=" + std::string(value));
  });
}

// A store on disk holding 500 gold, opened afresh by each call.
class StoreFile {
 public:
  StoreFile() {
    Prefs prefs = open();
    prefs.set_int("Gold", 500);
  }
  Prefs open(const PrefsOptions& options = {}) const {
    PrefsOpenResult opened = Prefs::open(file, options);
    if (!opened.prefs) throw std::runtime_error(opened.error);
    return std::move(*opened.prefs);
  }
  TempDir dir;
  const std::filesystem::path file = dir / "prefs.sqlite3";
};

// A weapon purchase as the store makes it: the gold and both ownership keys.
void buy(Prefs& prefs, int price) {
  prefs.set_int("Gold", prefs.get_int("Gold") - price);
  prefs.set_int("Weapon_Sub_Item9", 1);
  prefs.set_int("Sniper", 1);
}

TEST(PrefsTransaction, ACommittedPurchaseIsStoredWholeAndReportedAfterTheCommit) {
  StoreFile store;
  {
    Prefs prefs = store.open();
    Seen seen;
    observe(prefs, seen);
    {
      PrefsTransaction purchase(prefs);
      buy(prefs, 300);
      EXPECT_EQ(prefs.get_int("Gold"), 200) << "reads inside the transaction see its writes";
      EXPECT_TRUE(seen.empty()) << "nothing is reported before it is stored";
      purchase.commit();
    }
    EXPECT_EQ(seen, (Seen{"Gold=200", "Weapon_Sub_Item9=1", "Sniper=1"}));
  }
  const Prefs reopened = store.open();
  EXPECT_EQ(reopened.get_int("Gold"), 200);
  EXPECT_EQ(reopened.get_int("Weapon_Sub_Item9"), 1);
  EXPECT_EQ(reopened.get_int("Sniper"), 1);
}

TEST(PrefsTransaction, APurchaseLeftUnfinishedChangesNothing) {
  StoreFile store;
  {
    Prefs prefs = store.open();
    prefs.set_int("Sniper", 0);
    Seen seen;
    observe(prefs, seen);
    try {
      PrefsTransaction purchase(prefs);
      buy(prefs, 300);
      throw std::runtime_error("the frame was cut short");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(prefs.get_int("Gold"), 500);
    EXPECT_EQ(prefs.get_int("Sniper", -1), 0) << "an existing key gets its old value back";
    EXPECT_FALSE(prefs.has_key("Weapon_Sub_Item9")) << "a key the transaction made is gone again";

    prefs.set_int("Gems", 2);  // the store works on afterwards, one write at a time
    EXPECT_EQ(seen, (Seen{"Gems=2"}));
  }
  const Prefs reopened = store.open();
  EXPECT_EQ(reopened.get_int("Gold"), 500);
  EXPECT_FALSE(reopened.has_key("Weapon_Sub_Item9"));
  EXPECT_EQ(reopened.get_int("Gems"), 2);
}

// What a caller keeps of the store (the creatures' cut-scene flags) is stale exactly when the
// generation moved, and a kept copy of one store is never taken for another's.
TEST(PrefsTransaction, TheGenerationMovesWithEveryChangeAndAFailedPurchaseToo) {
  Prefs prefs = Prefs::open_in_memory();
  const Prefs other = Prefs::open_in_memory();
  EXPECT_NE(prefs.generation(), other.generation());
  const uint64_t fresh = prefs.generation();
  EXPECT_EQ(prefs.get_int("Gold"), 0);
  EXPECT_EQ(prefs.generation(), fresh) << "a read changes nothing";
  prefs.set_int("Gold", 500);
  const uint64_t written = prefs.generation();
  EXPECT_NE(written, fresh);
  try {
    PrefsTransaction purchase(prefs);
    buy(prefs, 300);
    EXPECT_NE(prefs.generation(), written) << "a write inside a transaction reads back at once";
    throw std::runtime_error("the frame was cut short");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(prefs.get_int("Gold"), 500);
  EXPECT_NE(prefs.generation(), written) << "the rollback put values back: what was read inside is stale";
  EXPECT_NE(prefs.generation(), other.generation());
}

TEST(PrefsTransaction, ANestedTransactionJoinsTheOuterOne) {
  Prefs prefs = Prefs::open_in_memory();
  Seen seen;
  observe(prefs, seen);
  {
    PrefsTransaction claim(prefs);
    prefs.set_string("FutureDate", "");
    {
      PrefsTransaction grant(prefs);  // a helper that groups its own writes
      prefs.set_int("Gold", 50);
      grant.commit();
    }
    EXPECT_TRUE(seen.empty()) << "the inner commit stores nothing on its own";
    claim.commit();
  }
  EXPECT_EQ(seen, (Seen{"FutureDate=", "Gold=50"}));

  // An inner scope that fails dooms the outer one: committing it is refused, nothing stays.
  seen.clear();
  PrefsTransaction outer(prefs);
  prefs.set_int("Gold", 80);
  try {
    PrefsTransaction inner(prefs);
    prefs.set_int("Gems", 3);
    throw std::runtime_error("cut short");
  } catch (const std::runtime_error&) {
  }
  EXPECT_THROW(prefs.set_int("Madikit", 1), PrefsWriteError) << "half a purchase is not stored";
  EXPECT_THROW(outer.commit(), PrefsWriteError);
  EXPECT_EQ(prefs.get_int("Gold"), 50);
  EXPECT_FALSE(prefs.has_key("Gems"));
  EXPECT_FALSE(prefs.has_key("Madikit"));
  EXPECT_TRUE(seen.empty());
}

TEST(PrefsTransaction, ARefusedWriteUndoesTheWholePurchase) {
  StoreFile store;
  Prefs prefs = store.open(PrefsOptions{.read_only = true});
  LogCapture log;
  try {
    PrefsTransaction purchase(prefs);
    buy(prefs, 300);
    purchase.commit();
    ADD_FAILURE() << "a read-only store took a purchase";
  } catch (const PrefsWriteError& e) {
    EXPECT_EQ(e.key(), "Gold");
    EXPECT_NE(std::string(e.what()).find(store.file.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(prefs.get_int("Gold"), 500);
  EXPECT_FALSE(prefs.has_key("Weapon_Sub_Item9"));
  EXPECT_EQ(log.count({"error", "\"Gold\""}), 1);
}

}  // namespace
}  // namespace hf
