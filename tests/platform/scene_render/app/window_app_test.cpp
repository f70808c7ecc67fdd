// The window frontend from the outside: screenshots of a scene, and what happens when there is
// no display to open a window on.

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "platform/net/picture.h"
#include "support/run_binary.h"
#include "support/screenshot.h"

namespace {

using hf::test::RunResult;
using hf::test::pixel;
using hf::test::read_png;
using hf::test::run;

class WindowApp : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("hf_window_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::string common() const {
    return "--assets " + std::string(HF_SOURCE_DIR) + "/assets --prefs " + path("prefs.sqlite3");
  }
  static bool have_display() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
  }
  std::filesystem::path dir_;
};

TEST_F(WindowApp, ScreenshotOfTheShowcaseShowsTheSceneAndItsHud) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  const RunResult r = run(common() + " --scene Showcase --screenshot " + path("shot.png") +
                          " --frames 3 --width 640 --height 360");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_THAT(r.output, ::testing::HasSubstr("first frame drawn"));
  const hf::Picture shot = read_png(path("shot.png"));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 360);
  const glm::ivec3 sky = pixel(shot, 320, 40);
  EXPECT_GT(sky.b, sky.r + 30) << "sky at the top";
  // Not blank: the middle band holds many different colours (animals, cars, ground, water).
  int changes = 0;
  for (int x = 4; x < 640; x += 4) {
    const glm::ivec3 a = pixel(shot, x - 4, 190), b = pixel(shot, x, 190);
    changes += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40;
  }
  EXPECT_GT(changes, 8);
  // The HUD's health bar sits at the bottom left (canvas 1280x720 scaled by a half).
  const glm::ivec3 bar = pixel(shot, 60, 360 - 20);
  EXPECT_GT(bar.r, bar.g + 80) << "health bar";
}

TEST_F(WindowApp, TheSameScreenshotTwiceIsTheSamePicture) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  const std::string args = common() + " --scene Showcase --frames 4 --width 320 --height 180 --screenshot ";
  ASSERT_EQ(run(args + path("a.png")).exit_code, 0);
  ASSERT_EQ(run(args + path("b.png")).exit_code, 0);
  EXPECT_EQ(read_png(path("a.png")).pixels, read_png(path("b.png")).pixels)
      << "a screenshot run steps a fixed frame time, so frame N is always the same";
}

TEST_F(WindowApp, AShippedLevelLooksTheSameInOpenGlEs) {
  // The phone's renderer: the same frame of M1 L1 in a desktop 3.3 core context and in an ES
  // 3.0 one, the car driving out with the HUD over it.
  if (!have_display()) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  const std::string args = common() + " --mission 1 --level 1 --vehicle 0 --autoplay --frames 240 --width 640 --height 360 --screenshot ";
  const RunResult gl = run(args + path("gl.png"), "env HF_GL=gl");
  ASSERT_EQ(gl.exit_code, 0) << gl.output;
  const RunResult es = run(args + path("es.png"), "env HF_GL=es");
  ASSERT_EQ(es.exit_code, 0) << es.output;
  EXPECT_THAT(es.output, ::testing::HasSubstr("OpenGL ES 3."));
  const hf::Picture a = read_png(path("gl.png"));
  const hf::Picture b = read_png(path("es.png"));
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  int differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const glm::ivec3 d = glm::abs(glm::ivec3(pixel(a, x, y)) - glm::ivec3(pixel(b, x, y)));
      differ += std::max({d.r, d.g, d.b}) > 4;
    }
  // The level's navigation mesh is built on a worker thread, so an animal may set off a frame
  // sooner in one run than the other: a few hundred pixels may differ; a context that drew
  // differently (colour encoding, shadows, the HUD) would differ over far more.
  EXPECT_LE(differ, a.width * a.height / 100) << "pixels more than 4 levels apart";
  // And the frame is the level: sky above, ground below, the HUD's health bar.
  EXPECT_GT(pixel(a, 320, 20).b, pixel(a, 320, 20).r + 30);
  EXPECT_GT(pixel(a, 320, 300).g, pixel(a, 320, 300).b + 30);
  EXPECT_GT(pixel(a, 40, 16).g, 200);
}

TEST_F(WindowApp, WithoutADisplayItSaysSoAndRunsHeadless) {
  const RunResult plain = run(common() + " --scene Showcase --frames 5", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(plain.exit_code, 0) << plain.output;
  EXPECT_THAT(plain.output, ::testing::HasSubstr("running headless"));

  const RunResult shot = run(common() + " --scene Showcase --screenshot " + path("x.png"),
                             "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(shot.exit_code, 2);
  EXPECT_THAT(shot.output, ::testing::HasSubstr("cannot take a screenshot without a window"));
  EXPECT_FALSE(std::filesystem::exists(path("x.png")));
}

TEST_F(WindowApp, BadWindowOptionsAreRefused) {
  EXPECT_NE(run("--headless --screenshot " + path("y.png")).exit_code, 0) << "a screenshot needs a window";
  EXPECT_NE(run("--width 0").exit_code, 0);
  EXPECT_NE(run("--height -4").exit_code, 0);
  const RunResult unwritable = run(common() + " --scene Showcase --frames 1 --width 64 --height 64 --screenshot " +
                                   path("no/such/folder/z.png"));
  if (have_display()) {
    EXPECT_EQ(unwritable.exit_code, 1);
    EXPECT_THAT(unwritable.output, ::testing::HasSubstr("no/such/folder/z.png"));
  }
}

}  // namespace
