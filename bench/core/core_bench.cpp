// Frame dispatch, timers and scene loading of the engine core.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "support/test_types.h"

namespace {

class Empty : public hf::Component {
 protected:
  void on_frame() override {}
};

class Waiter : public hf::Component {
 public:
  static void reflect(hf::Reflect<Waiter>& r) { r.method("Tick", &Waiter::Tick).field("value", &Waiter::value); }
  void Tick() {}
  hf::Routine wait_long() { co_await hf::wait_seconds(1e6f); }
  int32_t value = 0;
};
HF_TEST_COMPONENT(Empty);
HF_TEST_COMPONENT(Waiter);

hf::Engine::Config config() { return {}; }

// 10,000 active components whose frame step does nothing: the cost of the loop itself.
void BM_FrameDispatch(benchmark::State& state) {
  hf::Engine engine(config());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine.create_object("o")->add_component<Empty>();
  engine.step(1.0f / 60.0f);
  for (auto _ : state) engine.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 1,000 pending delayed calls and 1,000 waiting routines that are not yet due.
void BM_PendingTimers(benchmark::State& state) {
  hf::Engine engine(config());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* w = engine.create_object("w")->add_component<Waiter>();
    w->invoke("Tick", 1e6f);
    w->start_routine(w->wait_long());
  }
  engine.step(1.0f / 60.0f);
  for (auto _ : state) engine.step(1.0f / 60.0f);
}
BENCHMARK(BM_PendingTimers)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A scene of 2,000 objects, each with a component and a field, parsed and built from JSON text.
void BM_LoadScene(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  hf::Json scene = {{"objects", hf::Json::array()}};
  hf::Json group = {{"name", "Group"}, {"children", hf::Json::array()}};
  for (int i = 0; i < n; ++i)
    group["children"].push_back({{"name", "Obj" + std::to_string(i)},
                                 {"position", {i, 0, i}},
                                 {"components", {{{"type", "Waiter"}, {"fields", {{"value", i}}}}}}});
  scene["objects"].push_back(group);
  const std::string text = scene.dump();
  hf::Engine engine(config());
  for (auto _ : state) {
    auto r = engine.load_scene_json(hf::Json::parse(text), "Big", "big.json");
    if (!r.ok) state.SkipWithError(r.message().c_str());
  }
}
BENCHMARK(BM_LoadScene)->Arg(2000)->Unit(benchmark::kMillisecond);

// A trace call as the creatures make one on every change of state, with tracing off (every run
// but a traced one): arg 0 builds the fields and hands them over, arg 1 is HF_TRACE.
void BM_TraceCallUntraced(benchmark::State& state) {
  hf::Engine engine(config());
  hf::SceneObject* o = engine.create_object("Creature_Lion");
  const bool guarded = state.range(0) == 1;
  for (auto _ : state) {
    if (guarded) HF_TRACE("creature_status", {{"object", o->path()}, {"from", "walk"}, {"to", "run"}});
    else hf::trace("creature_status", {{"object", o->path()}, {"from", "walk"}, {"to", "run"}});
  }
}
BENCHMARK(BM_TraceCallUntraced)->ArgName("guarded")->Arg(0)->Arg(1);

}  // namespace
