// The showcase scene: every model family on one screen under the sun, with a HUD. The test
// writes the frame as a PNG (to $HF_SHOT_DIR, else the temp folder) for a person to look at.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "scene_render_fixture.h"

namespace hf::test {
namespace {

class Showcase : public SceneRenderTest {
 protected:
  void SetUp() override { open(1280, 720); }
};

TEST_F(Showcase, RendersEveryFamilyUnderTheSunWithTheHud) {
  const SceneLoadResult r = engine_->load_scene_now("Showcase");
  ASSERT_TRUE(r.ok) << r.message();
  const Image image = frames(5);
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 720);

  const char* dir = std::getenv("HF_SHOT_DIR");
  const std::filesystem::path out =
      std::filesystem::path(dir && *dir ? dir : std::filesystem::temp_directory_path().string()) / "showcase.png";
  const Status saved = write_png(image, out.string());
  EXPECT_TRUE(saved.ok) << saved.message;

  const scene::RenderSystemStats s = system_->stats();
  EXPECT_EQ(s.cache.failures, 0);
  EXPECT_GE(s.objects_drawn, 11 + 4 + 2) << "at least the animals, the vehicles and the soldiers";

  EXPECT_TRUE(bluish(image.pixel(640, 150))) << "sky above the hills";
  // The animal row fills the middle band with many colours, not one flat surface.
  int distinct = 0;
  glm::u8vec4 last{0};
  for (int x = 60; x < 1220; x += 4) {
    const glm::u8vec4 p = image.pixel(x, 370);
    if (std::abs(p.r - last.r) + std::abs(p.g - last.g) + std::abs(p.b - last.b) > 40) ++distinct;
    last = p;
  }
  EXPECT_GT(distinct, 12);
  // HUD: white title at the top left, the red health bar at the bottom left.
  int white = 0;
  for (int y = 24; y < 60; ++y)
    for (int x = 30; x < 300; ++x) white += brightness(image.pixel(x, y)) > 720;
  EXPECT_GT(white, 200);
  EXPECT_TRUE(reddish(image.pixel(120, 720 - 41))) << "health bar";
}

}  // namespace
}  // namespace hf::test
