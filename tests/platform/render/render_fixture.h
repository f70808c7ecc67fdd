#pragma once
// Shared set-up for the render tests: a hidden window under the test display, a renderer on it,
// and small flat-shaded shapes to draw.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "platform/render/camera_math.h"
#include "platform/render/mesh_data.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace hf::test {

// A cube of side `size` centred on the origin, one colour, four vertices per face so that each
// face keeps its own normal.
inline MeshData make_cube(float size, glm::vec4 color) {
  MeshData mesh;
  const float h = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes spanning the face, ordered so that u x v = n (counter-clockwise from outside).
    const glm::vec3 helper = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, n));
    const glm::vec3 v = glm::cross(n, u);
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    const glm::vec3 c = n * h;
    mesh.vertices.push_back({c + (-u - v) * h, n, color});
    mesh.vertices.push_back({c + (u - v) * h, n, color});
    mesh.vertices.push_back({c + (u + v) * h, n, color});
    mesh.vertices.push_back({c + (-u + v) * h, n, color});
    for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) mesh.indices.push_back(base + i);
  }
  return mesh;
}

// A square on y = 0 facing up, `size` metres a side.
inline MeshData make_ground(float size, glm::vec4 color) {
  MeshData mesh;
  const float h = size * 0.5f;
  const glm::vec3 up(0, 1, 0);
  mesh.vertices = {{{-h, 0, h}, up, color}, {{h, 0, h}, up, color}, {{h, 0, -h}, up, color}, {{-h, 0, -h}, up, color}};
  mesh.indices = {0, 1, 2, 2, 3, 0};
  return mesh;
}

// A hidden window of that size under the test display with a renderer on it. The test is
// skipped with no display or no OpenGL 3.3, and fails when the context HF_GL names (the ES run
// of the suite) does not open.
inline void open_test_window(int width, int height, std::unique_ptr<Window>& window,
                             std::unique_ptr<Renderer>& renderer) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  WindowConfig wc;
  wc.width = width;
  wc.height = height;
  wc.hidden = true;
  wc.vsync = false;
  WindowResult w = Window::open(wc);
  if (!w.ok() && std::getenv("HF_GL") != nullptr) FAIL() << "no window in the context HF_GL asks for: " << w.error();
  if (!w.ok()) GTEST_SKIP() << "no OpenGL 3.3 window: " << w.error();
  window = std::move(w.value());
  RendererConfig rc;
  rc.shadow_map_size = 1024;
  RendererResult r = Renderer::create(*window, rc);
  ASSERT_TRUE(r.value()) << r.error();
  renderer = std::move(r.value());
}

// Light that leaves every colour as it is: no sun and no shadows, full ambient, a black sky and
// fog, so a white mesh draws pure white on black.
inline Environment unlit_environment() {
  Environment env;
  env.shadows = false;
  env.sky_horizon = env.sky_zenith = env.sky_ground = env.fog_color = {0, 0, 0};
  env.sun_color = {0, 0, 0};
  env.ambient_sky = env.ambient_ground = {1, 1, 1};
  return env;
}

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override { open_test_window(kWidth, kHeight, window_, renderer_); }

  // Replaces the renderer with one built from `config`.
  void recreate(const RendererConfig& config) {
    renderer_.reset();
    RendererResult r = Renderer::create(*window_, config);
    ASSERT_TRUE(r.value()) << r.error();
    renderer_ = std::move(r.value());
  }

  void TearDown() override {
    renderer_.reset();
    window_.reset();
  }

  // Where a world point lands on the last frame, in pixels from the top-left.
  glm::ivec2 to_pixel(const Camera& camera, glm::vec3 world) const {
    const glm::ivec2 vp = renderer_->viewport_size();
    const glm::vec4 clip = projection_matrix(camera, float(vp.x) / float(vp.y)) * view_matrix(camera) * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {int((ndc.x * 0.5f + 0.5f) * float(vp.x)), int((0.5f - ndc.y * 0.5f) * float(vp.y))};
  }

  MeshHandle upload(const MeshData& mesh) {
    MeshResult m = renderer_->upload_mesh(mesh);
    EXPECT_TRUE(m.ok()) << m.error();
    return m.value();
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace hf::test
