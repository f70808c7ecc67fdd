// The showcase scene at 1280x720 on this machine's GL (Mesa's software renderer under Xvfb):
// frame times with their median and 95th percentile, the cold start to the first drawn frame,
// and peak resident memory. Run under a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/scene_render/bench_scene_render

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_view.h"
#include "platform/core/engine.h"
#include "platform/render/gl_api.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/render_system.h"

namespace hf {
namespace {

using Clock = std::chrono::steady_clock;

using Showcase = BenchView;

// Everything a player waits for before the first frame: window, GL, shaders, the scene, its
// models built and uploaded, fonts found, one frame drawn and shown.
std::unique_ptr<Showcase> open_showcase(int shadow_map_size = RendererConfig{}.shadow_map_size) {
  RendererConfig rc;
  rc.shadow_map_size = shadow_map_size;
  std::unique_ptr<Showcase> s = open_bench_view(rc);
  if (!s->error.empty()) return s;
  Engine::Config config;
  config.scene_dirs = {std::string(HF_SOURCE_DIR) + "/assets/scenes"};
  s->engine = std::make_unique<Engine>(std::move(config));
  const SceneLoadResult loaded = s->engine->load_scene_now("Showcase");
  if (!loaded.ok) {
    s->error = loaded.message();
    return s;
  }
  s->system = scene::install_render_system(*s->engine, *s->renderer);
  s->engine->step(1.0f / 60.0f);
  s->engine->render();
  s->window->present();
  gl::glFinish();
  return s;
}

double peak_resident_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// args: shadow-map texels per side (0 = sun shadows off).
void BM_ShowcaseFrame(benchmark::State& state) {
  const int shadow_map = static_cast<int>(state.range(0));
  std::unique_ptr<Showcase> s = open_showcase(shadow_map > 0 ? shadow_map : 1024);
  if (!s->error.empty()) {
    state.SkipWithError(s->error.c_str());
    return;
  }
  if (shadow_map == 0)
    if (SceneObject* sun = s->engine->find("Sun"))
      if (auto* light = sun->get_component<scene::Light>()) light->shadows = false;
  std::vector<double> ms;
  ms.reserve(4096);
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    s->engine->step(1.0f / 60.0f);
    s->engine->render();
    s->window->present();
    gl::glFinish();  // Count the GPU's work, not just the queueing of it.
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  state.counters["fps"] = 1000.0 / median;
  const scene::RenderSystemStats stats = s->system->stats();
  const FrameStats frame = s->renderer->stats();
  state.counters["objects"] = stats.objects_drawn;
  state.counters["culled"] = stats.objects_culled;
  state.counters["parts"] = stats.parts_drawn;
  state.counters["far_models"] = stats.far_models;
  state.counters["triangles"] = frame.triangles;
  state.counters["gl_calls"] = frame.gl_draw_calls;
  state.counters["peak_MiB"] = peak_resident_mib();
}
BENCHMARK(BM_ShowcaseFrame)
    ->ArgName("shadow_map")
    ->Arg(2048)
    ->Arg(1024)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(300);

void BM_ShowcaseColdStart(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<Showcase> s = open_showcase();
    if (!s->error.empty()) {
      state.SkipWithError(s->error.c_str());
      return;
    }
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowcaseColdStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace hf
