// Small things the render path does every frame for every widget or model, headless (no
// display needed):
//   BUILD/bench/scene_render/bench_scene_render --benchmark_filter='Blips|ClipFromName'

#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/scene_render/pose.h"

namespace hf {
namespace {

// A level's worth of objects: 2,000 untagged scenery objects and `arg` enemies with eight parts
// each, two of them tagged like hit zones. The map asks for its blips once a frame.
void BM_MinimapBlips(benchmark::State& state) {
  Engine engine(Engine::Config{});
  SceneObject* car = engine.create_object("Car");
  for (int i = 0; i < 2000; ++i) engine.create_object(fmt::format("Prop{}", i));
  for (int64_t e = 0; e < state.range(0); ++e) {
    SceneObject* enemy = engine.create_object(fmt::format("Enemy{}", e));
    enemy->set_tag("Enemy");
    enemy->transform().set_position({static_cast<float>(e % 20) * 9.0f, 0.0f, static_cast<float>(e / 20) * 9.0f});
    for (int p = 0; p < 8; ++p) {
      SceneObject* part = engine.create_object(fmt::format("Part{}", p), enemy);
      if (p < 2) part->set_tag("Enemy");
    }
  }
  SceneObject* hud = engine.create_object("Minimap");
  auto* map = hud->add_component<Minimap>();
  map->tracked = {ObjectRef(car)};
  std::vector<glm::vec2> out;
  for (auto _ : state) {
    map->blips(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["blips"] = static_cast<double>(out.size());
}
BENCHMARK(BM_MinimapBlips)->Arg(30)->Arg(200)->Unit(benchmark::kMicrosecond);

// The clip names the scenes and the creatures use: exact ones and ones matched by a word in them.
void BM_ClipFromName(benchmark::State& state) {
  const std::vector<std::string_view> names = {"walk", "Run", "attack", "Idle_Breathe", "die_hit", "Gallop", "idle"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene::clip_from_name(names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_ClipFromName);

}  // namespace
}  // namespace hf
