// Per-frame cost of the widget layer: turning a canvas of labels into draw commands (every
// frame), and routing one tap through the same tree (every touch).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/ui.h"

namespace hf {
namespace {

// A busy HUD: labels in a grid under one canvas, each with its own rect.
struct LabelScene {
  explicit LabelScene(int labels) : engine(Engine::Config{}) {
    ui::set_screen_size(1920, 1080);
    SceneObject* canvas = engine.create_object("Canvas");
    canvas->add_component<ui::Canvas>();
    for (int i = 0; i < labels; ++i) {
      SceneObject* o = engine.create_object("Label" + std::to_string(i), canvas);
      auto* rect = o->add_component<ui::UIRect>();
      rect->anchor_min = rect->anchor_max = {0.0f, 0.0f};
      rect->pivot = {0.0f, 0.0f};
      rect->anchored_position = {static_cast<float>((i % 20) * 64), static_cast<float>((i / 20) * 28)};
      rect->size_delta = {60.0f, 24.0f};
      auto* text = o->add_component<ui::Text>();
      text->text = "Score " + std::to_string(i * 10);
      text->font_size = 18.0f;
    }
    engine.step(1.0f / 60.0f);
  }
  Engine engine;
};

void BM_CollectDrawList(benchmark::State& state) {
  LabelScene scene(static_cast<int>(state.range(0)));
  ui::DrawList list;
  for (auto _ : state) {
    ui::collect_draw_list(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["commands"] = static_cast<double>(list.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectDrawList)->Arg(50)->Arg(500);

void BM_TapThroughLabels(benchmark::State& state) {
  LabelScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ui::pointer(1, {1800.0f, 1000.0f}, ui::PointerPhase::kDown));
    ui::pointer(1, {1800.0f, 1000.0f}, ui::PointerPhase::kUp);
  }
}
BENCHMARK(BM_TapThroughLabels)->Arg(500);

}  // namespace
}  // namespace hf
