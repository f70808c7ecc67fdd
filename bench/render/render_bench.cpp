// Frame time for a busy hunting scene: 300 low-poly meshes of about 500 triangles at 1280x720,
// with the sun's shadow map, fog, sky and a small HUD. Run under a display (xvfb-run on CI).

#include <cmath>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl_api.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace hf {
namespace {

// A lumpy, flat-shaded rock: a 16 x 16 latitude-longitude sphere, 480 triangles.
MeshData make_rock(int seed) {
  constexpr int kRings = 16;
  constexpr int kSegments = 16;
  // The radius varies by up to 15% either way with both angles and the seed, so each seed gives
  // its own lumps. Negating z makes the a, b, d and d, b, c orders below wind so that their cross
  // products point out of the rock.
  const auto point = [seed](int ring, int seg) {
    const float theta = float(ring) / kRings * 3.14159265f;
    // Segment 16 wraps to 0, so the last column ends on exactly the points the first began with
    // and rounding opens no seam.
    const float phi = float(seg % kSegments) / kSegments * 6.2831853f;
    const float r = 1.0f + 0.15f * std::sin(phi * 3.0f + float(seed)) * std::sin(theta * 2.0f + float(seed) * 0.7f);
    return glm::vec3(r * std::sin(theta) * std::cos(phi), r * std::cos(theta), -r * std::sin(theta) * std::sin(phi));
  };
  MeshData mesh;
  const glm::vec4 color(0.45f + 0.1f * std::sin(float(seed)), 0.42f, 0.38f, 1.0f);
  const auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    // Corners are never shared, because each triangle carries its own face normal: 480 triangles
    // give 1440 vertices. The index is taken before the push, so it names the vertex about to be
    // added.
    for (const glm::vec3& p : {a, b, c}) {
      mesh.indices.push_back(uint32_t(mesh.vertices.size()));
      mesh.vertices.push_back({p, n, color});
    }
  };
  for (int ring = 0; ring < kRings; ++ring) {
    for (int seg = 0; seg < kSegments; ++seg) {
      const glm::vec3 a = point(ring, seg), b = point(ring + 1, seg);
      const glm::vec3 c = point(ring + 1, seg + 1), d = point(ring, seg + 1);
      // Next to a pole two corners of the quad lie on the vertical axis, so one of its triangles
      // is left out: 16 * 16 * 2 - 16 - 16 = 480.
      if (ring != 0) tri(a, b, d);
      if (ring != kRings - 1) tri(d, b, c);
    }
  }
  return mesh;
}

// `size` is the full side, so 400 spans -200 to 200. The corners run counter-clockwise seen from
// above, which agrees with the up normal.
MeshData make_ground(float size) {
  MeshData mesh;
  const float h = size * 0.5f;
  const glm::vec3 up(0, 1, 0);
  const glm::vec4 green(0.25f, 0.45f, 0.15f, 1.0f);
  mesh.vertices = {{{-h, 0, h}, up, green}, {{h, 0, h}, up, green}, {{h, 0, -h}, up, green}, {{-h, 0, -h}, up, green}};
  mesh.indices = {0, 1, 2, 2, 3, 0};
  return mesh;
}

// An empty `error` means the window and renderer are usable. Members are destroyed in reverse
// order, so the renderer goes before the window it was created from; keep `window` declared first.
struct Scene {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::vector<MeshHandle> rocks;
  MeshHandle ground;
  std::string error;
};

// Built on the first call and shared by every run after it. A failure is kept too: later calls
// return the same error without trying again.
Scene& scene() {
  static Scene s = [] {
    Scene made;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      made.error = "no DISPLAY; run under xvfb-run -a -s \"-screen 0 1280x720x24\"";
      return made;
    }
    WindowConfig wc;
    wc.width = 1280;
    wc.height = 720;
    // Waiting for the display's refresh would cap the frame rate and hide the cost of the frame.
    wc.vsync = false;
    wc.high_dpi = false;
    WindowResult w = Window::open(wc);
    if (!w.ok()) {
      made.error = w.error();
      return made;
    }
    made.window = std::move(w.value());
    RendererResult r = Renderer::create(*made.window);
    if (!r.ok()) {
      made.error = r.error();
      return made;
    }
    made.renderer = std::move(r.value());
    for (int i = 0; i < 300; ++i) made.rocks.push_back(made.renderer->upload_mesh(make_rock(i)).value());
    made.ground = made.renderer->upload_mesh(make_ground(400.0f)).value();
    return made;
  }();
  return s;
}

// args: distinct meshes among the 300 draws (300 = all different, 10 = heavy instancing),
// shadows on (1) or off (0).
void BM_Frame300Meshes(benchmark::State& state) {
  Scene& s = scene();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const int distinct = int(state.range(0));
  Environment env;
  env.shadows = state.range(1) != 0;
  // The renderer outlives this run, so shadows are set each time rather than left as the previous
  // arguments had them.
  s.renderer->set_environment(env);
  const Camera camera = Camera::look_at({0, 7, 24}, {0, 0, -10});
  for (auto _ : state) {
    s.renderer->begin_frame(camera);
    s.renderer->draw(s.ground, glm::mat4(1.0f));
    for (int i = 0; i < 300; ++i) {
      // 20 columns by 15 rows: x runs from -28.5 to 28.5 and z from 10 back to -46. Draw 45 is
      // column 5, row 2, at x = -13.5, z = 2.
      const float x = float(i % 20) * 3.0f - 28.5f;
      const float z = 10.0f - float(i / 20) * 4.0f;
      glm::mat4 m = glm::translate(glm::mat4(1.0f), {x, 0.8f, z});
      m = glm::rotate(m, float(i) * 0.37f, {0, 1, 0});
      // With 10 distinct meshes each is drawn 30 times. `distinct` must stay between 1 and 300,
      // the number of rocks uploaded.
      s.renderer->draw(s.rocks[size_t(i % distinct)], m);
    }
    s.renderer->draw_rect({20, 20, 300, 24}, {0, 0, 0, 0.5f});
    s.renderer->draw_rect({22, 22, 200, 20}, {0.8f, 0.1f, 0.1f, 1});
    s.renderer->draw_text("Enemies left: 12", {1260, 20}, 28.0f, {1, 1, 1, 1}, TextAlign::kRight);
    s.renderer->end_frame();
    s.window->present();
    gl::glFinish();  // Count the GPU's work, not just the queueing of it.
  }
  const FrameStats stats = s.renderer->stats();
  state.counters["triangles"] = stats.triangles;
  state.counters["gl_calls"] = stats.gl_draw_calls;
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used because time spent blocked on the GPU need not show up as CPU time.
BENCHMARK(BM_Frame300Meshes)
    ->ArgNames({"distinct", "shadows"})
    ->Args({300, 1})
    ->Args({10, 1})
    ->Args({300, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Text drawing when every string is already cached versus laid out and uploaded anew.
void BM_TextCache(benchmark::State& state) {
  Scene& s = scene();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const bool fresh = state.range(0) != 0;
  int frame = 0;
  for (auto _ : state) {
    s.renderer->begin_frame(Camera{});
    for (int i = 0; i < 20; ++i) {
      // Fresh numbers never repeat within a run: frame 2 draws 40 to 59 and frame 3 starts at 60.
      // Otherwise the same 20 strings return every frame, and only the first frame can meet them
      // new.
      const std::string text = "Gold " + std::to_string(fresh ? frame * 20 + i : i);
      s.renderer->draw_text(text, {40, 30.0f + float(i) * 30}, 24.0f, {1, 1, 1, 1});
    }
    s.renderer->end_frame();
    gl::glFinish();
    ++frame;
  }
}
BENCHMARK(BM_TextCache)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace hf
