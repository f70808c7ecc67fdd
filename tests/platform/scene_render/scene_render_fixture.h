#pragma once
// A hidden window with the renderer, an engine and the render system on it, for tests that
// look at the pixels a scene turns into.

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/render/camera_math.h"
#include "platform/render/render_fixture.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene_render/render_system.h"
#include "platform/ui/ui.h"

namespace hf::test {

inline Engine::Config scene_render_config() {
  Engine::Config c;
  c.scene_dirs = {std::string(HF_SOURCE_DIR) + "/assets/scenes"};
  c.template_dirs = {std::string(HF_SOURCE_DIR) + "/assets/templates"};
  return c;
}

class SceneRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override { open(kWidth, kHeight); }

  void open(int width, int height) {
    open_test_window(width, height, window_, renderer_);
    if (renderer_ == nullptr) return;
    engine_ = std::make_unique<Engine>(scene_render_config());
    ui::reset();
    system_ = scene::install_render_system(*engine_, *renderer_);
  }

  void TearDown() override {
    system_.reset();
    engine_.reset();
    renderer_.reset();
    window_.reset();
  }

  /// Loads scene data given inline, failing the test with the loader's message.
  void load(const char* json_text) {
    const SceneLoadResult r = engine_->load_scene_json(Json::parse(json_text), "Test", "inline.json");
    ASSERT_TRUE(r.ok) << r.message();
  }

  /// Steps and renders `n` frames of 1/60 s; returns the last one.
  Image frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine_->step(1.0f / 60.0f);
      engine_->render();
    }
    return renderer_->read_pixels();
  }

  SceneObject* find(const char* name) const { return engine_->find_path(name); }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<scene::RenderSystem> system_;
};

inline int brightness(glm::u8vec4 p) { return p.r + p.g + p.b; }
inline bool reddish(glm::u8vec4 p) { return p.r > p.g + 60 && p.r > p.b + 60; }
inline bool bluish(glm::u8vec4 p) { return p.b > p.r + 60 && p.b > p.g + 30; }
inline bool greenish(glm::u8vec4 p) { return p.g > p.r + 60 && p.g > p.b + 60; }

}  // namespace hf::test
