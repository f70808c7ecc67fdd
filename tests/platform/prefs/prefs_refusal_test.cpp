#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"

namespace hf {
namespace {

using test::LogCapture;
using test::RawDb;
using test::TempDir;

struct Write {
  const char* key;
  std::function<void(Prefs&)> run;
};

const std::vector<Write> kWrites = {
    {"Gold", [](Prefs& p) { p.set_int("Gold", 999); }},
    {"Rotation_Sensitivity", [](Prefs& p) { p.set_float("Rotation_Sensitivity", 0.9f); }},
    {"setlanguage", [](Prefs& p) { p.set_string("setlanguage", "Arabic"); }},
    {"Gems", [](Prefs& p) { p.set_int("Gems", 4); }},  // a key that does not exist yet
};

void seed(const std::filesystem::path& file) {
  PrefsOpenResult opened = Prefs::open(file);
  ASSERT_TRUE(opened.prefs) << opened.error;
  opened.prefs->set_int("Gold", 5);
  opened.prefs->set_float("Rotation_Sensitivity", 0.25f);
  opened.prefs->set_string("setlanguage", "Dutch");
}

void expect_seed_values(const Prefs& prefs) {
  EXPECT_EQ(prefs.get_int("Gold"), 5);
  EXPECT_EQ(prefs.get_float("Rotation_Sensitivity"), 0.25f);
  EXPECT_EQ(prefs.get_string("setlanguage"), "Dutch");
  EXPECT_FALSE(prefs.has_key("Gems"));
}

// Runs `write`, which must fail, and checks the error names the key and the reason.
void expect_refused(Prefs& prefs, const Write& write, const std::string& reason) {
  SCOPED_TRACE(write.key);
  try {
    write.run(prefs);
    ADD_FAILURE() << "the write was reported as done";
  } catch (const PrefsWriteError& e) {
    EXPECT_EQ(e.key(), write.key);
    const std::string what = e.what();
    EXPECT_NE(what.find(std::string("\"") + write.key + "\""), std::string::npos) << what;
    EXPECT_NE(what.find(reason), std::string::npos) << what;
  }
}

// Works as root too, where file permissions would not stop the write.
TEST(PrefsRefusal, ReadOnlyStoreRefusesEveryWrite) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  seed(file);
  {
    PrefsOpenResult opened = Prefs::open(file, PrefsOptions{.read_only = true});
    ASSERT_TRUE(opened.prefs) << opened.error;
    Prefs& prefs = *opened.prefs;
    int observed = 0;
    prefs.set_write_observer(
        [&](std::string_view, std::string_view, std::string_view) { ++observed; });
    LogCapture log;
    for (const Write& write : kWrites) expect_refused(prefs, write, "readonly");
    EXPECT_EQ(observed, 0) << "a refused write is not traced as done";
    EXPECT_EQ(log.count({"error", "\"Gold\""}), 1) << "the refusal is logged";
    expect_seed_values(prefs);
  }
  PrefsOpenResult reopened = Prefs::open(file);
  ASSERT_TRUE(reopened.prefs) << reopened.error;
  expect_seed_values(*reopened.prefs);
}

TEST(PrefsRefusal, SecondOpenOfAFileInUseIsRefusedUntilTheFirstCloses) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  seed(file);
  std::optional<PrefsOpenResult> first = Prefs::open(file);
  ASSERT_TRUE(first->prefs) << first->error;

  PrefsOpenResult second = Prefs::open(file, PrefsOptions{.busy_timeout_ms = 20});
  EXPECT_FALSE(second.prefs);
  EXPECT_TRUE(second.moved_aside.empty()) << "a busy file is not a damaged one";
  EXPECT_NE(second.error.find("another running game"), std::string::npos) << second.error;
  {
    RawDb other(file);
    EXPECT_NE(other.exec("SELECT count(*) FROM prefs"), "")
        << "other programs cannot read it either";
  }

  first->prefs->set_int("Gold", 6);
  first.reset();
  PrefsOpenResult third = Prefs::open(file);
  ASSERT_TRUE(third.prefs) << third.error;
  EXPECT_EQ(third.prefs->get_int("Gold"), 6);
}

}  // namespace
}  // namespace hf
