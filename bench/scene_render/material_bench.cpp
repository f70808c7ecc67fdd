// What materials add to a frame: a wood of 64 trees sharing a textured material, grass under
// a colour material and a guiding arrow whose texture scrolls every frame, at 1280x720 with sun
// shadows, against the same scene with every material name cleared. Frames alternate in one
// run so a machine whose load drifts treats both alike; the first textured frame, which bakes
// the textures into the models, is reported on its own. Run under a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" BUILD/bench/scene_render/bench_scene_render --benchmark_filter=Material

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench_view.h"
#include "platform/render/gl_api.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/material.h"
#include "platform/ui/ui.h"

namespace hf {
namespace {

using Clock = std::chrono::steady_clock;

std::string wood() {
  std::string objects = R"(
  { "name": "Looks", "components": [ { "type": "MaterialLibrary", "fields": { "materials": [
      { "name": "trees", "main_texture": "trees_dry", "texture_metres": 16 },
      { "name": "guide_arrow", "main_texture": "arrow_chevrons", "texture_metres": 1.2 },
      { "name": "grass_dry", "color": "#E8C878" } ] } } ] },
  { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light" } ] },
  { "name": "Eye", "position": [0, 3, -30], "rotation": [6, 0, 0], "components": [ { "type": "Camera" } ] },
  { "name": "Arrow", "position": [0, 0.1, -20], "components": [ { "type": "MeshRenderer", "fields": {
      "primitive": "plane", "size": [1.2, 1, 5], "color": "#FFFFFF", "material": "guide_arrow" } } ] },
  { "name": "Terrain", "components": [ { "type": "MeshRenderer", "fields": { "primitive": "terrain", "terrain": {
      "seed": 1048, "size": 340, "resolution": 64, "hill_height": 0, "rim_height": 26, "water": false } } } ] })";
  for (int i = 0; i < 64; ++i)
    objects += fmt::format(R"(,
  {{ "name": "Tree{}", "position": [{}, 0, {}], "components": [ {{ "type": "MeshRenderer", "fields": {{
      "model": "{}", "seed": {}, "material": "trees" }} }} ] }})",
                           i, (i % 8 - 4) * 9 + 4, (i / 8) * 10 - 5, i % 2 == 0 ? "pine" : "broadleaf", i % 10);
  for (int i = 0; i < 32; ++i)
    objects += fmt::format(R"(,
  {{ "name": "Grass{}", "position": [{}, 0, {}], "components": [ {{ "type": "MeshRenderer", "fields": {{
      "model": "grass", "seed": {}, "material": "grass_dry" }} }} ] }})",
                           i, (i % 8 - 4) * 5 + 2, (i / 8) * 6 - 18, i % 10);
  return "{ \"objects\": [" + objects + "\n] }";
}

double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0.0 : ms[ms.size() / 2];
}

void BM_MaterialFrameCost(benchmark::State& state) {
  std::unique_ptr<BenchView> v = open_bench_view();
  if (!v->error.empty()) {
    state.SkipWithError(v->error.c_str());
    return;
  }
  v->engine = std::make_unique<Engine>(Engine::Config{});
  ui::reset();
  const SceneLoadResult loaded = v->engine->load_scene_json(Json::parse(wood()), "Wood", "wood.json");
  if (!loaded.ok) {
    state.SkipWithError(loaded.message().c_str());
    return;
  }
  scene::RenderSystemConfig config;
  config.sprite_dir = std::string(HF_SOURCE_DIR) + "/assets/sprites";
  v->system = scene::install_render_system(*v->engine, *v->renderer, config);
  std::vector<scene::MeshRenderer*> dressed;
  std::vector<std::string> names;
  for (scene::MeshRenderer* mr : scene::MeshRenderer::all())
    if (!mr->material.empty()) {
      dressed.push_back(mr);
      names.push_back(mr->material);
    }
  scene::MeshRenderer* arrow = v->engine->find_path("Arrow")->get_component<scene::MeshRenderer>();
  auto frame_ms = [&] {
    const Clock::time_point t0 = Clock::now();
    v->engine->step(1.0f / 60.0f);
    v->engine->render();
    v->window->present();
    gl::glFinish();  // Count the GPU's work, not just the queueing of it.
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  auto dress = [&](bool on) {
    for (size_t i = 0; i < dressed.size(); ++i) dressed[i]->material = on ? names[i] : std::string();
  };
  // Warm the plain models first, so the first dressed frame shows the bake alone.
  dress(false);
  frame_ms();
  dress(true);
  state.counters["first_dressed_ms"] = frame_ms();
  std::vector<double> with_materials;
  std::vector<double> without_materials;
  int frame = 0;
  for (auto _ : state) {
    const bool on = frame % 2 == 0;
    dress(on);
    // The arrow's chevrons move on every frame, as ArrowMove scrolls them.
    arrow->main_texture_offset.x = -0.5f * static_cast<float>(frame) / 60.0f;
    (on ? with_materials : without_materials).push_back(frame_ms());
    ++frame;
  }
  state.counters["with_materials_ms"] = median(with_materials);
  state.counters["without_materials_ms"] = median(without_materials);
  state.counters["models_cached"] = static_cast<double>(v->system->models().size());
}
BENCHMARK(BM_MaterialFrameCost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);

}  // namespace
}  // namespace hf
