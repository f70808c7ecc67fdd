// The window without a display, resizing, and a full frame of everything: saved as a PNG for a
// person to look at when HF_RENDER_SHOT names a path.

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render_fixture.h"

namespace hf::test {
namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer from getenv may not survive the
  // setenv or unsetenv that follows. A null value clears the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Scopes on the same variable must end in reverse order of creation, as locals do, or an outer
  // value is not the one left behind.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a pointer and not copied, so the name must outlive this object; the callers here pass
  // string literals.
  const char* name_;
  // Holds nothing if the variable was unset, which differs from being set to an empty string: the
  // destructor then unsets it instead of setting it.
  std::optional<std::string> old_;
};

TEST(WindowTest, NoDisplayFailsWithAMessage) {
  // Both display variables are cleared and SDL is held to x11, so it can't succeed through Wayland
  // or a driver that needs no display.
  const ScopedEnv display("DISPLAY", nullptr);
  const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  WindowConfig config;
  config.hidden = true;
  const WindowResult result = Window::open(config);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error().find("display"), std::string::npos) << result.error();
}

TEST(WindowTest, NonPositiveSizeIsRefused) {
  WindowConfig config;
  config.width = 0;
  const WindowResult result = Window::open(config);
  EXPECT_FALSE(result.ok());
  // Only the width is changed, so this also relies on the default height being 720.
  EXPECT_NE(result.error().find("0x720"), std::string::npos) << result.error();
}

TEST(WindowTest, HfGlPicksTheContext) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  struct Case {
    const char* hf_gl;
    GlApi api;
    bool opens;
    bool es;
    const char* version;  // In GL_VERSION, or in the error.
  };
  // Each row chooses through one route only: either HF_GL is set and the config stays at kDefault,
  // or HF_GL is cleared and the config names the API.
  const Case cases[] = {
      {nullptr, GlApi::kDesktop, true, false, ""},
      {"gl", GlApi::kDefault, true, false, ""},
      {"es", GlApi::kDefault, true, true, "OpenGL ES"},
      {nullptr, GlApi::kEs, true, true, "OpenGL ES"},
      {"vulkan", GlApi::kDefault, false, false, "HF_GL is \"vulkan\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hf_gl ? c.hf_gl : "unset");
    // Set before Window::open and restored at the end of each pass. A null entry also removes any
    // HF_GL the test run was started with.
    const ScopedEnv env("HF_GL", c.hf_gl);
    WindowConfig config;
    config.width = 64;
    config.height = 64;
    config.hidden = true;
    config.api = c.api;
    const WindowResult w = Window::open(config);
    // An assertion, because the lines below use w.value(), which needs an open window. A mismatch
    // ends the whole test, so later rows don't run.
    ASSERT_EQ(w.ok(), c.opens) << w.error();
    if (!c.opens) {
      EXPECT_NE(w.error().find(c.version), std::string::npos) << w.error();
      continue;
    }
    EXPECT_EQ(w.value()->gles(), c.es);
    EXPECT_NE(w.value()->gl_description().find(c.version), std::string::npos) << w.value()->gl_description();
    // The shaders compile in either, and a frame comes out.
    const RendererResult r = Renderer::create(*w.value());
    ASSERT_TRUE(r.ok()) << r.error();
    r.value()->begin_frame(Camera{});
    r.value()->draw_rect({0, 0, 8, 8}, {1, 0, 0, 1});
    r.value()->end_frame();
    // Pixel (2, 2) lies inside the 8 by 8 rectangle at the corner, so the exact red doesn't depend
    // on the scene behind it.
    EXPECT_EQ(r.value()->read_pixels().pixel(2, 2), glm::u8vec4(255, 0, 0, 255));
  }
}

// Low-poly rolling ground: a grid of flat-shaded triangles whose colour drifts with height.
MeshData make_hills(int cells, float size) {
  MeshData mesh;
  // Height depends only on x and z, so neighbouring cells agree at the corners they share and the
  // surface has no steps. It stays within 1.2 + 0.5 = 1.7 of zero.
  const auto height = [](float x, float z) {
    return 1.2f * std::sin(x * 0.15f) * std::cos(z * 0.11f) + 0.5f * std::sin(x * 0.41f + z * 0.37f);
  };
  const float step = size / float(cells);
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      const float x0 = -size / 2 + float(i) * step, z0 = -size / 2 + float(j) * step;
      const glm::vec3 p00(x0, height(x0, z0), z0), p10(x0 + step, height(x0 + step, z0), z0);
      const glm::vec3 p01(x0, height(x0, z0 + step), z0 + step), p11(x0 + step, height(x0 + step, z0 + step), z0 + step);
      // Both triangles are wound so that the cross product below points up; swapping two corners
      // would turn that normal downwards.
      for (const auto& tri : {std::array{p00, p01, p11}, std::array{p00, p11, p10}}) {
        const glm::vec3 n = glm::normalize(glm::cross(tri[1] - tri[0], tri[2] - tri[0]));
        const float h = (tri[0].y + tri[1].y + tri[2].y) / 3.0f;
        const float jitter = 0.03f * std::sin(float(i * 7 + j * 13));
        // Colour is set per triangle from its mean height: at h = 1 and no jitter, red is 0.25 and
        // green 0.48. Jitter depends on the cell, so its two triangles share it.
        const glm::vec4 color(0.20f + 0.05f * h + jitter, 0.42f + 0.06f * h + jitter, 0.12f, 1.0f);
        for (const glm::vec3& p : tri) {
          // The index is taken before the vertex is added, so it names that vertex. Corners are
          // repeated, not shared, because each triangle carries its own normal: 40 cells a side
          // give 40 * 40 * 6 = 9600 vertices.
          mesh.indices.push_back(uint32_t(mesh.vertices.size()));
          mesh.vertices.push_back({p, n, color});
        }
      }
    }
  }
  return mesh;
}

// A flat-shaded cone with its base on y = 0: the low-poly fir tree.
MeshData make_cone(float radius, float height, int sides, glm::vec4 color) {
  MeshData mesh;
  const glm::vec3 apex(0, height, 0);
  // Only the sides are built, one triangle each, and the base is left open. Seven sides give 21
  // vertices.
  for (int s = 0; s < sides; ++s) {
    const float a0 = float(s) / float(sides) * 6.2831853f, a1 = float(s + 1) / float(sides) * 6.2831853f;
    // The minus on z makes the ring run counter-clockwise seen from above, so the normal computed
    // from b0, b1 and apex points outwards.
    const glm::vec3 b0(radius * std::cos(a0), 0, -radius * std::sin(a0));
    const glm::vec3 b1(radius * std::cos(a1), 0, -radius * std::sin(a1));
    const glm::vec3 n = glm::normalize(glm::cross(b1 - b0, apex - b0));
    for (const glm::vec3& p : {b0, b1, apex}) {
      mesh.indices.push_back(uint32_t(mesh.vertices.size()));
      mesh.vertices.push_back({p, n, color});
    }
  }
  return mesh;
}

TEST_F(RenderTest, FullFrameAfterResizeLooksRightAndSaves) {
  window_->set_size(640, 360);
  const MeshHandle hills = upload(make_hills(40, 160.0f));
  const MeshHandle tree = upload(make_cone(1.2f, 4.0f, 7, {0.10f, 0.30f, 0.12f, 1.0f}));
  const MeshHandle trunk = upload(make_cube(1.0f, {0.35f, 0.22f, 0.12f, 1.0f}));
  const MeshHandle rock = upload(make_cube(1.0f, {0.55f, 0.55f, 0.52f, 1.0f}));
  const MeshHandle jeep = upload(make_cube(1.0f, {0.75f, 0.55f, 0.15f, 1.0f}));

  Environment env;
  env.sun_direction = {-0.3f, 0.25f, -1.0f};  // Low in front of the camera, so the disc shows.
  renderer_->set_environment(env);
  const Camera camera = Camera::look_at({0, 4, 14}, {0, 2.5f, 0});

  renderer_->begin_frame(camera);
  renderer_->draw(hills, glm::mat4(1.0f));
  // Three rows of eight, shifted by sines and cosines of k so that the layout is irregular yet the
  // same on every run. For k = 10 the column is 2 and the row 1, giving x = -13 - 1.09 and z = -22
  // - 0.83.
  for (int k = 0; k < 24; ++k) {
    const float x = -30.0f + float(k % 8) * 8.5f + std::sin(float(k)) * 2.0f;
    const float z = -8.0f - float(k / 8) * 14.0f + std::cos(float(k) * 1.7f) * 3.0f;
    const glm::mat4 base = glm::translate(glm::mat4(1.0f), {x, -0.5f, z});
    renderer_->draw(tree, glm::translate(base, {0, 0.8f, 0}));
    renderer_->draw(trunk, glm::scale(glm::translate(base, {0, 0.5f, 0}), {0.3f, 1.2f, 0.3f}));
  }
  // The matrices act from right to left: the cube is scaled, turned 0.6 radians about y, then
  // moved. Scaling outermost would stretch the position as well.
  renderer_->draw(rock, glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), {4, 0.2f, 4}), 0.6f, {0, 1, 0}), {1.6f, 1.0f, 1.2f}));
  renderer_->draw(jeep, glm::scale(glm::translate(glm::mat4(1.0f), {-2.5f, 0.9f, 5}), {2.0f, 1.0f, 3.6f}));
  // The heads-up display over it.
  renderer_->draw_rect({16, 16, 204, 22}, {0, 0, 0, 0.55f});
  // Inset by 2 from the dark rectangle, whose inner width is 200, so 140 fills 70 percent of it.
  // It has to come second to lie on top.
  renderer_->draw_rect({18, 18, 140, 18}, {0.85f, 0.15f, 0.12f, 1});
  renderer_->draw_text("Huntfall  \xE2\x80\xA2  01:24", {620, 14}, 26.0f, {1, 1, 1, 1}, TextAlign::kRight);
  renderer_->draw_text("\xEF\xBA\x8E\xEF\xBA\x92\xEF\xBA\xA3\xEF\xBA\xAE\xEF\xBB\xA3", {320, 290}, 30.0f, {1, 0.95f, 0.7f, 1}, TextAlign::kCenter);
  renderer_->draw_text("\xE7\x8C\x8E\xE4\xBA\xBA\xE6\xB8\xB8\xE6\x88\x8F", {320, 326}, 24.0f, {1, 1, 1, 0.9f}, TextAlign::kCenter);
  renderer_->end_frame();

  // Saved before any check, so a failing frame can be looked at.
  if (const char* shot = std::getenv("HF_RENDER_SHOT")) {
    const Status saved = renderer_->save_png(shot);
    EXPECT_TRUE(saved.ok) << saved.message;
  }
  const Image image = renderer_->read_pixels();
  ASSERT_EQ(image.width, window_->drawable_size().x);
  ASSERT_EQ(image.height, window_->drawable_size().y);
  // The drawable size alone would also match if the resize had never taken effect, so the
  // requested width is checked too.
  ASSERT_EQ(image.width, 640);
  // The sun is a direction, so a point along it from the camera stands in for the disc. The
  // distance of 100 doesn't alter where it projects.
  const glm::ivec2 sun = to_pixel(camera, camera.position + glm::normalize(env.sun_direction) * 100.0f);
  // Stops the test before the pixel read if the sun projects outside the picture.
  ASSERT_TRUE(sun.x > 0 && sun.x < image.width && sun.y > 0 && sun.y < image.height);
  const glm::u8vec4 disc = image.pixel(sun.x, sun.y);
  // The sum must exceed 735 of a possible 765, so one channel may fall below 245 if the others
  // make up for it.
  EXPECT_GT(disc.r + disc.g + disc.b, 3 * 245) << "the sun disc is near white";

}

}  // namespace
}  // namespace hf::test
