/*
 * Checks which file Prefs::default_path() picks from HUNTFALL_PREFS, XDG_DATA_HOME and HOME, and
 * that opening that path creates the folders leading to it. Each test sets all the variables its
 * result depends on before asking for the path, so the machine's own settings have no influence.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"
#include "support/environment.h"

namespace hf {
namespace {

using test::TempDir;

// Sets the variables default_path() reads; they come back after the test, so cases cannot leak.
class PrefsPathTest : public ::testing::Test {
 protected:
  void set(const char* name, const char* value) { env_.set(name, value); }

 private:
  test::Environment env_;
};

TEST_F(PrefsPathTest, DefaultPathFollowsTheEnvironment) {
  struct Case {
    const char* huntfall;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // The rows run from the strongest variable to the weakest. HUNTFALL_PREFS is taken as it stands,
  // even when relative, but counts as unset when empty. XDG_DATA_HOME must be absolute:
  // "relative/data" is passed over in favour of HOME.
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
  // The folder above these two names depends on the account running the test, so only the end of
  // the path can be compared.
  const std::filesystem::path path = Prefs::default_path();
  EXPECT_EQ(path.filename(), "prefs.sqlite3");
  EXPECT_EQ(path.parent_path().filename(), "huntfall");
}

TEST_F(PrefsPathTest, OpeningTheDefaultPathCreatesItsFolders) {
  TempDir dir;
  set("HUNTFALL_PREFS", nullptr);
  set("XDG_DATA_HOME", (dir.path() / "data").c_str());
  // HOME can stay as it is, because an absolute XDG_DATA_HOME wins and keeps the store inside the
  // temporary folder.
  PrefsOpenResult opened = Prefs::open(Prefs::default_path());
  ASSERT_TRUE(opened.prefs) << opened.error;
  opened.prefs->set_int("Gold", 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "data" / "huntfall" / "prefs.sqlite3"));
}

}  // namespace
}  // namespace hf
