// Every level of the three shipped missions can be won: the autoplayer, playing the game binary
// headless through the input a person uses, wins each one with each vehicle the vehicle screen
// offers for it (the three cars and the helicopter), without a warning on the way. One test a
// level, so CTest runs them side by side, and a failure names the level and the vehicle.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/run_binary.h"

namespace hf::test {
namespace {

constexpr int kMissions = 3;
constexpr int kLevels = 11;
constexpr int kVehicles = 4;  // cars 0-2 and the helicopter 3, every one offered for every level
constexpr int kHelicopter = 3;

struct Play {
  int mission, level;
};

class LevelSweep : public ::testing::TestWithParam<Play> {
 protected:
  /// A fresh install's preference store for each run.
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    prefs_ = (std::filesystem::temp_directory_path() / ("hf_sweep_" + std::to_string(::getpid()) + "_" + name + ".sqlite3"))
                 .string();
  }
  void TearDown() override { remove_prefs(); }
  void remove_prefs() const {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(prefs_ + suffix, ec);
  }
  std::string prefs_;
};

TEST_P(LevelSweep, TheBotWinsWithEveryVehicle) {
  const Play p = GetParam();
  for (int vehicle = 0; vehicle < kVehicles; ++vehicle) {
    SCOPED_TRACE(vehicle == kHelicopter ? std::string("by helicopter") : "in car " + std::to_string(vehicle));
    remove_prefs();  // each vehicle starts from a fresh install too
    const RunResult r = run("--headless --autoplay --mission " + std::to_string(p.mission) + " --level " +
                            std::to_string(p.level) + " --vehicle " + std::to_string(vehicle) + " --prefs " + prefs_);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("won: mission " + std::to_string(p.mission) + " level " +
                                               std::to_string(p.level) + ","));
    EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("[warning]")));
    EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("[error]")));
  }
}

std::vector<Play> every_level() {
  std::vector<Play> plays;
  for (int m = 1; m <= kMissions; ++m)
    for (int l = 1; l <= kLevels; ++l) plays.push_back({m, l});
  return plays;
}

INSTANTIATE_TEST_SUITE_P(ShippedMissions, LevelSweep, ::testing::ValuesIn(every_level()),
                         [](const ::testing::TestParamInfo<Play>& info) {
                           return "Mission" + std::to_string(info.param.mission) + "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace hf::test
