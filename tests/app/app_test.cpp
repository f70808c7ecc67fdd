// The game binary from the outside: what a player, a script or CI sees of it.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_binary.h"

namespace {

using hf::test::RunResult;
using hf::test::run;

// Gives each test a folder of its own under the system's temporary directory and deletes it
// afterwards. Preferences, traces and caches put there through path() cannot be changed by another
// test or left over from an earlier run.
class App : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("hf_app_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Ends without a space, so callers add further options with a leading one. The preferences file
  // has a fixed name in the test's folder, which means that two runs in one test share it.
  std::string fixture_args() const {
    return "--headless --assets " + std::string(HF_SOURCE_DIR) + "/tests/data --prefs " + path("prefs.sqlite3");
  }
  // Reads one JSON value per line. A file that cannot be opened gives an empty list, the same as
  // an empty file, so a caller has to check for that itself; a line that is not JSON throws out of
  // parse() and fails the test.
  std::vector<nlohmann::json> trace(const char* name) const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path(name));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  std::filesystem::path dir_;
};

TEST_F(App, HelpListsEveryOption) {
  RunResult r = run("--help");
  EXPECT_EQ(r.exit_code, 0);
  for (const char* opt : {"--headless", "--scene", "--frames", "--dt", "--seed", "--trace", "--prefs"})
    EXPECT_THAT(r.output, ::testing::HasSubstr(opt));
}

TEST_F(App, HeadlessRunTracesTheSceneLoadAndRepeatsExactly) {
  const std::string args = fixture_args() + " --scene FixtureMission --frames 20 --seed 7 --trace ";
  const RunResult first = run(args + path("a.jsonl"));
  ASSERT_EQ(first.exit_code, 0);
  EXPECT_THAT(first.output, ::testing::Not(::testing::HasSubstr("order table"))) << "every system has its place in the frame";
  ASSERT_EQ(run(args + path("b.jsonl")).exit_code, 0);
  auto a = trace("a.jsonl");
  // Needed before a[0], and also for the last comparison: two traces that were never written would
  // be equal as well.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a[0]["event"], "scene_loaded");
  EXPECT_EQ(a[0]["scene"], "FixtureMission");
  EXPECT_EQ(a[0]["frame"], 0);
  EXPECT_EQ(a, trace("b.jsonl")) << "a seeded headless run repeats";
}

TEST_F(App, ABrokenSceneStopsStartUpWithAMessageNamingIt) {
  RunResult r = run(fixture_args() + " --scene Broken --frames 1");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.output, ::testing::HasSubstr("Broken.json: object 'Oops'"));
  RunResult missing = run(fixture_args() + " --scene NoSuchScene --frames 1");
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_THAT(missing.output, ::testing::HasSubstr("NoSuchScene"));
}

// The shipped level's mesh is built on the first start and read back on later ones; the hunt
// plays out the same either way, and a damaged cache is built again, never trusted.
TEST_F(App, AShippedLevelReadsItsMeshBackFromTheCacheAndPlaysTheSame) {
  ASSERT_EQ(::setenv("HUNTFALL_CACHE", path("cache").c_str(), 1), 0);
  // Gone again however the test ends: later runs of this program keep no cache.
  struct Unset {
    ~Unset() { ::unsetenv("HUNTFALL_CACHE"); }
  } unset;
  // The run's name picks its own preferences and trace files, so of the files set up here a later
  // run takes over only the cache from an earlier one.
  const auto play = [&](const char* name) {
    return run("--headless --mission 1 --level 1 --vehicle 0 --autoplay --frames 2400 --seed 3 --prefs " +
               path((std::string(name) + ".sqlite3").c_str()) + " --trace " + path((std::string(name) + ".jsonl").c_str()));
  };
  // What happened, without how long the mesh took and where it came from.
  const auto events = [&](const char* name, std::string& source) {
    std::vector<nlohmann::json> lines = trace((std::string(name) + ".jsonl").c_str());
    for (auto& line : lines) {
      // The origin has to be read before the erase below removes it. If no such event is in the
      // trace, the caller's string stays empty and the later comparison with "build" or "cache"
      // fails.
      if (line["event"] == "navmesh_ready") source = line.value("source", "");
      line.erase("source");
      line.erase("ms");
    }
    return lines;
  };
  const RunResult built = play("built");
  EXPECT_EQ(built.exit_code, 0) << built.output;
  EXPECT_THAT(built.output, ::testing::HasSubstr("wrote the cached mesh"));
  const RunResult cached = play("cached");
  EXPECT_EQ(cached.exit_code, 0) << cached.output;
  std::string built_from, cached_from;
  const auto built_events = events("built", built_from);
  EXPECT_EQ(built_events, events("cached", cached_from));
  EXPECT_EQ(built_from, "build");
  EXPECT_EQ(cached_from, "cache");

  const auto file = std::filesystem::path(path("cache")) / "Mission1_Levels_World1.navbake";
  // Proves that the name is the one the program uses. Otherwise the stream below would create an
  // unrelated file and the last run would quietly load the good mesh.
  ASSERT_TRUE(std::filesystem::exists(file));
  // The unnamed stream is closed at the end of this statement, so the text has been written before
  // the next run starts.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a mesh";
  const RunResult damaged = play("damaged");
  EXPECT_EQ(damaged.exit_code, 0) << damaged.output;
  EXPECT_THAT(damaged.output, ::testing::HasSubstr("the cached mesh is refused"));
  std::string damaged_from;
  EXPECT_EQ(events("damaged", damaged_from), built_events);
  EXPECT_EQ(damaged_from, "build");
  // The damaged text is 10 bytes long, so a size above 1000 can only come from a new write.
  EXPECT_GT(std::filesystem::file_size(file), 1000u) << "the rebuilt mesh replaces the damaged file";
}

TEST_F(App, BadOptionsAreRefused) {
  EXPECT_NE(run("--frames -3").exit_code, 0);
  EXPECT_NE(run("--no-such-option").exit_code, 0);
}

struct Refusal {
  std::string args;
  std::string says;
};

// The case's arguments come after the common ones. An option can therefore stand twice on the
// line, as --frames does in the range test, where the case's own value is the one that must be
// refused.
void expect_refused(const std::vector<Refusal>& cases, const std::string& common) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = run(common + " " + c.args);
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr(c.says));
  }
}

// Each used to be taken and bent: NaN game time, a run that never ends, a seed wrapped round.
TEST_F(App, OptionsOutOfRangeAreRefusedWithExitTwo) {
  expect_refused({{"--dt nan", "--dt: a number of seconds from 0.0001 to 1 is needed, not 'nan'"},
                  {"--frames 99999999999999999999", "--frames: a whole number from 1 to 9223372036854775807"},
                  {"--seed -1", "--seed: a whole number from 0 to 18446744073709551615 is needed, not '-1'"},
                  {"--seed 123456789012345678901234567890", "--seed: a whole number"},
                  {"--level 2", "--level requires --mission"}},
                 fixture_args() + " --frames 1");
}

// Each used to crash, hang, fill memory or pass: now refused by name before the game starts.
TEST_F(App, UnusableFilesAreRefusedByNameWithExitTwo) {
  ASSERT_EQ(mkfifo(path("pipe.sqlite3").c_str(), 0600), 0);
  // The message expected for this link speaks of a character device, so the check has to follow
  // the link to its target.
  std::filesystem::create_symlink("/dev/null", path("null.sqlite3"));
  const std::string bad = std::string(HF_SOURCE_DIR) + "/tests/data/bad";
  // The first two devices deliver bytes without end, so reading must stop at the limit of 1048576
  // bytes, which is 1024 times 1024.
  expect_refused({{"--script /dev/zero", "/dev/zero: the script cannot be read: holds more than the 1048576 bytes"},
                  {"--script /dev/urandom", "/dev/urandom: the script cannot be read: holds more than the 1048576"},
                  {"--script " + dir_.string(), dir_.string() + ": the script cannot be read: is a folder, not a file"},
                  {"--prefs " + path("pipe.sqlite3"), "pipe.sqlite3: it is a named pipe, not a file"},
                  {"--prefs " + path("null.sqlite3"), "null.sqlite3: it is a character device, not a file"},
                  {"--trace /dev/full", "the trace '/dev/full' could not be written (No space left on device)"},
                  {"--assets " + bad + " --scene HugeNumber", "HugeNumber.json: is not valid JSON"}},
                 "--headless --frames 1");
}

TEST_F(App, AScriptSavedWithAByteOrderMarkPlays) {
  const RunResult r = run(fixture_args() + " --scene FixtureMission --script " + HF_SOURCE_DIR +
                          "/tests/data/bad/scripts/bom.script");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  // An exit code of 0 alone would not show that the script was understood; the count proves that
  // its one step ran.
  EXPECT_THAT(r.output, ::testing::HasSubstr("all 1 steps passed"));
}

}  // namespace
