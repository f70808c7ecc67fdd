#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"

namespace hf {
namespace {

using test::TempDir;

// Saves the variables default_path() reads and puts them back, so cases cannot leak.
class PrefsPathTest : public ::testing::Test {
 protected:
  static constexpr const char* kVars[] = {"HUNTFALL_PREFS", "XDG_DATA_HOME", "HOME"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = getenv(kVars[i]);
      saved_[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) set(kVars[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  static void set(const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::optional<std::string> saved_[3];
};

TEST_F(PrefsPathTest, DefaultPathFollowsTheEnvironment) {
  struct Case {
    const char* huntfall;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/games/my.prefs", "/data", "/home/ann", "/games/my.prefs"},
      {"relative.prefs", "/data", "/home/ann", "relative.prefs"},
      {"", "/data", "/home/ann", "/data/huntfall/prefs.sqlite3"},
      {nullptr, "/data", "/home/ann", "/data/huntfall/prefs.sqlite3"},
      {nullptr, "relative/data", "/home/ann", "/home/ann/.local/share/huntfall/prefs.sqlite3"},
      {nullptr, "", "/home/ann", "/home/ann/.local/share/huntfall/prefs.sqlite3"},
      {nullptr, nullptr, "/home/ann", "/home/ann/.local/share/huntfall/prefs.sqlite3"},
  };
  for (const Case& c : cases) {
    set("HUNTFALL_PREFS", c.huntfall);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(Prefs::default_path(), std::filesystem::path(c.expected))
        << "HUNTFALL_PREFS=" << (c.huntfall ? c.huntfall : "(unset)")
        << " XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST_F(PrefsPathTest, WithoutHomeTheAccountsFolderIsUsed) {
  set("HUNTFALL_PREFS", nullptr);
  set("XDG_DATA_HOME", nullptr);
  set("HOME", nullptr);
  const std::filesystem::path path = Prefs::default_path();
  EXPECT_EQ(path.filename(), "prefs.sqlite3");
  EXPECT_EQ(path.parent_path().filename(), "huntfall");
}

TEST_F(PrefsPathTest, OpeningTheDefaultPathCreatesItsFolders) {
  TempDir dir;
  set("HUNTFALL_PREFS", nullptr);
  set("XDG_DATA_HOME", (dir.path() / "data").c_str());
  PrefsOpenResult opened = Prefs::open(Prefs::default_path());
  ASSERT_TRUE(opened.prefs) << opened.error;
  opened.prefs->set_int("Gold", 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "data" / "huntfall" / "prefs.sqlite3"));
}

}  // namespace
}  // namespace hf
