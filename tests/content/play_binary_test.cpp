// The game binary playing the shipped levels: the autoplayer wins mission 1 level 1 headless by
// car and by helicopter and says so with its exit code, an unfinished run is not a win, a bad
// direct start is refused by name, and screenshots of a level in the car, on foot and in the
// helicopter show the world with the HUD where its layout puts it.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/net/picture.h"
#include "support/run_binary.h"
#include "support/screenshot.h"

namespace {

using hf::test::RunResult;
using hf::test::pixel;
using hf::test::read_png;
using hf::test::run;

class PlayBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("hf_content_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  /// A fresh install's preference store for each run.
  std::string prefs(const std::string& tag) const { return " --prefs " + path(tag + ".sqlite3"); }
  std::vector<nlohmann::json> trace(const std::string& name) const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path(name));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  static int count(const std::vector<nlohmann::json>& lines, const char* event) {
    int n = 0;
    for (const auto& l : lines) n += l.value("event", "") == event ? 1 : 0;
    return n;
  }
  std::filesystem::path dir_;
};

struct Drive {
  int vehicle;
  const char* name;
};

class Autoplay : public PlayBinary, public ::testing::WithParamInterface<Drive> {};

TEST_P(Autoplay, WinsMissionOneLevelOneAndReportsTheScore) {
  const Drive d = GetParam();
  const RunResult r = run("--headless --autoplay --mission 1 --level 1 --vehicle " + std::to_string(d.vehicle) +
                          prefs(d.name) + " --trace " + path("run.jsonl"));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_THAT(r.output, ::testing::ContainsRegex("won: mission 1 level 1, score [1-9][0-9]* \\(4 of 4 animals"));
  EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("[warning]")));
  EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("[error]")));

  // The whole level is in the trace: its set-up, every wave and death, the win and the result.
  const auto lines = trace("run.jsonl");
  EXPECT_EQ(count(lines, "scene_loaded"), 1);
  EXPECT_EQ(count(lines, "wave_started"), 2);
  EXPECT_EQ(count(lines, "enemy_died"), 4);
  EXPECT_EQ(count(lines, "level_won"), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().value("event", ""), "autoplay_result");
  EXPECT_EQ(lines.back().value("result", ""), "won");
  // The score was paid out as gold when the complete panel came up.
  bool gold = false;
  for (const auto& l : lines)
    if (l.value("event", "") == "pref_written" && l.value("key", "") == "Gold") gold = l.value("value", "0") != "0";
  EXPECT_TRUE(gold);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, Autoplay, ::testing::Values(Drive{0, "by_car"}, Drive{3, "by_helicopter"}),
                         [](const ::testing::TestParamInfo<Drive>& info) { return std::string(info.param.name); });

TEST_F(PlayBinary, ARunThatEndsBeforeTheLevelIsNotAWin) {
  const RunResult r = run("--headless --autoplay --mission 1 --level 1 --vehicle 0 --frames 120" + prefs("short"));
  EXPECT_EQ(r.exit_code, 3) << r.output;
  EXPECT_THAT(r.output, ::testing::HasSubstr("unfinished: mission 1 level 1, score 0"));
}

TEST_F(PlayBinary, ADirectStartOutsideTheShippedLevelsIsRefusedByName) {
  for (const char* bad : {"--mission 4", "--level 12", "--vehicle 5", "--mission x"}) {
    const RunResult r = run(std::string("--headless --autoplay ") + bad + prefs("bad"));
    EXPECT_NE(r.exit_code, 0) << bad;
    EXPECT_THAT(r.output, ::testing::HasSubstr(std::string(bad).substr(0, std::string(bad).find(' ')))) << bad;
  }
}

// ---- screenshots

struct Shot {
  const char* name;
  int vehicle;
  int frame;        ///< On foot comes after the bot has driven up and left the car.
  bool autoplay;
  bool crosshair;   ///< The crosshair shows on foot only.
};

class Screenshot : public PlayBinary, public ::testing::WithParamInterface<Shot> {};

TEST_P(Screenshot, ShowsTheWorldWithTheHudInPlace) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (scripts/test gives one under Xvfb)";
  const Shot s = GetParam();
  const std::string png = path(std::string(s.name) + ".png");
  const RunResult r = run(std::string(s.autoplay ? "--autoplay " : "") + "--mission 1 --level 1 --vehicle " +
                          std::to_string(s.vehicle) + " --width 1280 --height 720 --screenshot " + png + " --frames " +
                          std::to_string(s.frame) + prefs(s.name));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const hf::Picture p = read_png(png);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);

  // Not blank: the picture has sky above and ground below, and many colours.
  const glm::ivec3 sky = pixel(p, 640, 150);
  EXPECT_GT(sky.b, sky.r) << "blue sky at the top";
  std::vector<int> seen(4096, 0);
  int distinct = 0;
  for (int y = 0; y < p.height; y += 7)
    for (int x = 0; x < p.width; x += 7) {
      const glm::ivec3 c = pixel(p, x, y) / 16;
      if (seen[static_cast<size_t>(c.r * 256 + c.g * 16 + c.b)]++ == 0) ++distinct;
    }
  EXPECT_GT(distinct, 40);

  // The health bar: full and green, inside its frame at the top left (canvas 23..317 x 21..43).
  for (int x : {40, 170, 300}) {
    const glm::ivec3 bar = pixel(p, x, 32);
    EXPECT_GT(bar.g, 200) << "x " << x;
    EXPECT_LT(bar.r, 80) << "x " << x;
    EXPECT_LT(bar.b, 80) << "x " << x;
  }
  // The crosshair's dot at the centre and its ticks: green, or red while it rests on an animal.
  if (s.crosshair) {
    for (glm::ivec2 at : {glm::ivec2(640, 360), glm::ivec2(640, 346), glm::ivec2(654, 360)}) {
      const glm::ivec3 c = pixel(p, at.x, at.y);
      EXPECT_GT(std::max(c.r, c.g), 200) << at.x << ", " << at.y;
      EXPECT_LT(std::min(c.r, c.g), 80) << at.x << ", " << at.y << ": one of the two, not white";
      EXPECT_LT(c.b, 80) << at.x << ", " << at.y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MissionOneLevelOne, Screenshot,
                         ::testing::Values(Shot{"in_car", 0, 250, true, false}, Shot{"on_foot", 0, 590, true, true},
                                           Shot{"in_helicopter", 3, 150, false, false}),
                         [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.name); });

}  // namespace
