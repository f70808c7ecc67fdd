// What the HUD's minimap adds to a frame: a hunting ground like a mission's (340 m of hills in
// 64 cells, trees, bushes, rocks, grass and animals) at 1280x720 with sun shadows, with the
// 150-pixel map widget shown on every other frame. Alternating frames in one run keeps the
// comparison fair on a machine whose load drifts. Run under a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" BUILD/bench/scene_render/bench_scene_render --benchmark_filter=Minimap

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench_view.h"
#include "platform/core/engine.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/render/gl_api.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene_render/render_system.h"
#include "platform/ui/ui.h"

namespace hf {
namespace {

using Clock = std::chrono::steady_clock;

std::string hunting_ground() {
  std::string props;
  const char* models[] = {"pine", "broadleaf", "bush", "rock", "grass"};
  // A prop every 24 m over the middle of the ground, about as dense as a mission's scenery.
  int n = 0;
  for (int i = -5; i <= 5; ++i) {
    for (int j = -5; j <= 5; ++j) {
      if ((i + j) % 2 != 0) continue;
      props += fmt::format(R"(, {{ "name": "Prop{}", "position": [{}, 0, {}], "components": [
          {{ "type": "MeshRenderer", "fields": {{ "model": "{}", "seed": {} }} }} ] }})",
                           n, i * 24 + 7, j * 24 - 5, models[n % 5], n);
      ++n;
    }
  }
  for (int k = 0; k < 4; ++k) {
    props += fmt::format(R"(, {{ "name": "Stag{}", "tag": "Enemy", "position": [{}, 0, {}], "components": [
        {{ "type": "MeshRenderer", "fields": {{ "model": "stag", "seed": {} }} }} ] }})",
                         k, 20 + k * 15, 30 - k * 20, k);
  }
  return std::string(R"({ "objects": [
  { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light" } ] },
  { "name": "Eye", "position": [0, 2, -40], "rotation": [5, 0, 0], "components": [ { "type": "Camera", "fields": { "depth": 1 } } ] },
  { "name": "Car", "position": [0, 0, -40] },
  { "name": "Terrain", "components": [ { "type": "MeshRenderer", "fields": { "primitive": "terrain", "terrain": {
      "seed": 1048, "size": 340, "resolution": 64, "hill_height": 5, "hill_spacing": 120, "rim_height": 26,
      "water_level": -1.5, "water": false } } } ] },
  { "name": "HUD", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Minimap", "components": [
      { "type": "UIRect", "fields": { "anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0],
                                      "anchored_position": [-20, 80], "size_delta": [150, 150] } },
      { "type": "Image", "fields": { "color": [0.04, 0.1, 0.04, 0.85], "raycast_target": false } },
      { "type": "Minimap", "fields": { "tracked": ["Car"], "range": 120 } } ] } ] })") +
         props + "\n] }";
}

using Ground = BenchView;

std::unique_ptr<Ground> open_ground() {
  std::unique_ptr<Ground> g = open_bench_view();
  if (!g->error.empty()) return g;
  g->engine = std::make_unique<Engine>(Engine::Config{});
  ui::reset();
  const SceneLoadResult loaded = g->engine->load_scene_json(Json::parse(hunting_ground()), "Ground", "ground.json");
  if (!loaded.ok) {
    g->error = loaded.message();
    return g;
  }
  g->system = scene::install_render_system(*g->engine, *g->renderer);
  return g;
}

double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0.0 : ms[ms.size() / 2];
}

double mean(const std::vector<double>& ms) {
  double sum = 0.0;
  for (double m : ms) sum += m;
  return ms.empty() ? 0.0 : sum / static_cast<double>(ms.size());
}

// args: the map's refresh interval in frames.
void BM_MinimapFrameCost(benchmark::State& state) {
  std::unique_ptr<Ground> g = open_ground();
  if (!g->error.empty()) {
    state.SkipWithError(g->error.c_str());
    return;
  }
  SceneObject* widget = g->engine->find_path("HUD/Minimap");
  widget->get_component<Minimap>()->refresh_interval = static_cast<int32_t>(state.range(0));
  SceneObject* car = g->engine->find_path("Car");
  std::vector<double> with_map;
  std::vector<double> without_map;
  int frame = 0;
  int views = 0;
  for (auto _ : state) {
    // Shown for a stretch of frames, then hidden for as many, so a refresh interval runs its
    // course; the car turns so the picture changes every frame.
    const bool shown = (frame / 12) % 2 == 0;
    widget->set_active(shown);
    car->transform().set_euler_angles({0.0f, static_cast<float>(frame), 0.0f});
    const Clock::time_point t0 = Clock::now();
    g->engine->step(1.0f / 60.0f);
    g->engine->render();
    g->window->present();
    gl::glFinish();  // Count the GPU's work, not just the queueing of it.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    (shown ? with_map : without_map).push_back(ms);
    views += g->system->stats().target_views;
    ++frame;
  }
  state.counters["with_map_ms"] = median(with_map);
  state.counters["without_map_ms"] = median(without_map);
  // Means, not medians: with a refresh interval the cost falls on some frames only.
  state.counters["map_cost_ms"] = mean(with_map) - mean(without_map);
  state.counters["map_views"] = static_cast<double>(views);
  const FrameStats view = g->renderer->view_stats();
  state.counters["map_triangles"] = view.triangles;
  state.counters["map_meshes"] = view.meshes;
  state.counters["map_gl_calls"] = view.gl_draw_calls;
}
BENCHMARK(BM_MinimapFrameCost)
    ->ArgName("refresh")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(960);

}  // namespace
}  // namespace hf
