#pragma once
// A player's screen for the benchmarks of this folder: a 1280x720 window, the renderer on it,
// an engine and, once the engine has its scene, the render system.

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene_render/render_system.h"

namespace hf {

struct BenchView {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<scene::RenderSystem> system;
  std::string error;  ///< Why the view could not be made; empty when it was.

  ~BenchView() {
    system.reset();
    engine.reset();
    renderer.reset();
    window.reset();
  }
};

/// The window and the renderer; `error` says why not (no display, no OpenGL 3.3).
inline std::unique_ptr<BenchView> open_bench_view(const RendererConfig& rc = {}) {
  auto v = std::make_unique<BenchView>();
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    v->error = "no DISPLAY; run under xvfb-run -a -s \"-screen 0 1280x720x24\"";
    return v;
  }
  WindowConfig wc;
  wc.width = 1280;
  wc.height = 720;
  wc.vsync = false;
  wc.high_dpi = false;
  WindowResult w = Window::open(wc);
  if (!w.ok()) {
    v->error = w.error();
    return v;
  }
  v->window = std::move(w.value());
  RendererResult r = Renderer::create(*v->window, rc);
  if (!r.ok()) {
    v->error = r.error();
    return v;
  }
  v->renderer = std::move(r.value());
  return v;
}

}  // namespace hf
