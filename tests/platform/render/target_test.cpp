// Off-screen views: a second camera's picture rendered into a texture, read back directly and
// shown through the overlay like any picture.

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render_fixture.h"

namespace hf::test {
namespace {

bool reddish(glm::u8vec4 p) { return p.r > p.g + 60 && p.r > p.b + 60; }
bool bluish(glm::u8vec4 p) { return p.b > p.r + 60 && p.b > p.g + 30; }
bool greenish(glm::u8vec4 p) { return p.g > p.r + 40 && p.g > p.b + 40; }

constexpr int kTarget = 64;

// Grey ground, a red cube 5 m along +x and a blue cube 5 m along -z, filmed from 30 m straight
// above by an orthographic camera whose up is -z: red should land right of centre, blue above.
class TargetTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Environment env;
    env.sun_direction = {0.2f, 1.0f, 0.1f};
    // Fog that would swallow everything 30 m away: views without fog must not show it.
    env.fog_start = 1.0f;
    env.fog_end = 10.0f;
    env.fog_color = {0.0f, 1.0f, 0.0f};
    renderer_->set_environment(env);
    ground_ = upload(make_ground(8.0f, {0.5f, 0.5f, 0.5f, 1.0f}));
    cube_red_ = upload(make_cube(2.0f, {0.9f, 0.05f, 0.05f, 1.0f}));
    cube_blue_ = upload(make_cube(2.0f, {0.05f, 0.1f, 0.9f, 1.0f}));
    TextureResult t = renderer_->create_render_target(kTarget, kTarget);
    ASSERT_TRUE(t.ok()) << t.error();
    target_ = t.value();
    map_camera_ = Camera::look_at({0, 30, 0}, {0, 0, 0}, {0, 0, -1});
    map_camera_.projection = Projection::kOrthographic;
    map_camera_.ortho_size = 8.0f;
    map_camera_.far_plane = 100.0f;
  }

  void draw_scene() {
    renderer_->draw(ground_, glm::mat4(1.0f));
    renderer_->draw(cube_red_, glm::translate(glm::mat4(1.0f), {5, 1, 0}));
    renderer_->draw(cube_blue_, glm::translate(glm::mat4(1.0f), {0, 1, -5}));
  }

  void render_view(const ViewOptions& options = {}) {
    ASSERT_TRUE(renderer_->begin_view(target_, map_camera_, options));
    draw_scene();
    renderer_->end_view();
  }

  MeshHandle ground_, cube_red_, cube_blue_;
  TextureHandle target_;
  Camera map_camera_;
};

TEST_F(TargetTest, AViewLandsInItsTargetTheRightWayUpWithoutFogOrSky) {
  render_view();
  const Image image = renderer_->read_target(target_);
  ASSERT_EQ(image.width, kTarget);
  ASSERT_EQ(image.height, kTarget);
  // 8 m of half-height over 32 texels: 4 texels a metre, so 5 m is 20 texels from the centre.
  const int c = kTarget / 2;
  EXPECT_TRUE(reddish(image.pixel(c + 20, c))) << "+x to the right";
  EXPECT_TRUE(bluish(image.pixel(c, c - 20))) << "the camera's up at the top";
  EXPECT_FALSE(reddish(image.pixel(c - 20, c)));
  EXPECT_FALSE(bluish(image.pixel(c, c + 20)));
  const glm::u8vec4 ground = image.pixel(c - 8, c + 8);
  EXPECT_FALSE(greenish(ground)) << "the fog colour must not show in a view without fog";
  EXPECT_EQ(ground.a, 255);
  const glm::u8vec4 empty = image.pixel(1, 1);
  EXPECT_EQ(empty, glm::u8vec4(0, 0, 0, 0)) << "no sky: where nothing is drawn the target is clear";
  EXPECT_EQ(renderer_->view_stats().meshes, 3);
}

TEST_F(TargetTest, TheFrameShowsTheTargetAsAPictureOverWhatIsBehindIt) {
  render_view();
  const Rect where{100, 40, 128, 128};
  renderer_->begin_frame(Camera::look_at({0, 0, 5}, {0, 0, 10}));  // Looking away: sky only.
  renderer_->draw_rect(where, {1.0f, 1.0f, 1.0f, 1.0f});
  renderer_->draw_image(where, Sprite{target_});
  renderer_->end_frame();
  const Image frame = renderer_->read_pixels();
  const int cx = int(where.x + where.width / 2);
  const int cy = int(where.y + where.height / 2);
  EXPECT_TRUE(reddish(frame.pixel(cx + 40, cy))) << "right stays right on screen";
  EXPECT_TRUE(bluish(frame.pixel(cx, cy - 40))) << "and up stays up";
  EXPECT_EQ(frame.pixel(int(where.x) + 2, int(where.y) + 2), glm::u8vec4(255, 255, 255, 255))
      << "the target's clear corners let the white rectangle behind show";
  EXPECT_EQ(renderer_->stats().meshes, 0) << "the view's draws do not leak into the frame";
}

TEST_F(TargetTest, ViewOptionsBringBackSkyFogAndAClearColour) {
  struct Case {
    const char* name;
    ViewOptions options;
    bool (*corner_ok)(glm::u8vec4);
    bool (*ground_ok)(glm::u8vec4);
  };
  ViewOptions fogged;
  fogged.fog = true;
  ViewOptions cleared;
  cleared.clear_color = {0.0f, 0.0f, 1.0f, 1.0f};
  ViewOptions sky;
  sky.sky = true;
  const Case cases[] = {
      {"fog", fogged, [](glm::u8vec4 p) { return p.a == 0; }, greenish},
      {"clear colour", cleared, [](glm::u8vec4 p) { return p == glm::u8vec4(0, 0, 255, 255); },
       [](glm::u8vec4 p) { return !greenish(p); }},
      // Looking straight down, the sky behind the ground is its below-the-horizon colour.
      {"sky", sky, [](glm::u8vec4 p) { return p.a == 255 && p != glm::u8vec4(0, 0, 0, 255); },
       [](glm::u8vec4 p) { return !greenish(p); }},
  };
  for (const Case& k : cases) {
    render_view(k.options);
    const Image image = renderer_->read_target(target_);
    EXPECT_TRUE(k.corner_ok(image.pixel(1, 1))) << k.name;
    EXPECT_TRUE(k.ground_ok(image.pixel(kTarget / 2 - 8, kTarget / 2 + 8))) << k.name;
  }
}

TEST_F(TargetTest, OnlyLiveRenderTargetsTakeAView) {
  const uint8_t white[4] = {255, 255, 255, 255};
  const TextureHandle picture = renderer_->create_texture(1, 1, white, sizeof white).value();
  EXPECT_FALSE(renderer_->is_render_target(picture));
  EXPECT_FALSE(renderer_->begin_view(picture, map_camera_)) << "a plain picture is refused";
  EXPECT_TRUE(renderer_->read_target(picture).rgba.empty());

  EXPECT_TRUE(renderer_->is_render_target(target_));
  EXPECT_EQ(renderer_->texture_size(target_), glm::ivec2(kTarget, kTarget));
  renderer_->destroy_texture(target_);
  EXPECT_FALSE(renderer_->is_render_target(target_));
  EXPECT_FALSE(renderer_->begin_view(target_, map_camera_)) << "a destroyed target is refused";

  // Refused views start nothing: a frame still works.
  renderer_->begin_frame(map_camera_);
  draw_scene();
  renderer_->end_frame();
  EXPECT_EQ(renderer_->stats().meshes, 3);

  for (glm::ivec2 size : {glm::ivec2(0, 16), glm::ivec2(16, -1), glm::ivec2(1 << 20, 16)}) {
    const TextureResult bad = renderer_->create_render_target(size.x, size.y);
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("outside"), std::string::npos) << bad.error();
  }
}

}  // namespace
}  // namespace hf::test
