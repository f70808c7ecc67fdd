// Cost of one input frame: latching ten moving fingers and a few keys, two sticks raising
// their events, and an aim area's smoothed drag query.

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/kits/joystick/joystick_events.h"
#include "platform/kits/joystick/touch_area.h"
#include "platform/kits/joystick/virtual_joystick.h"

namespace {

// Two benchmarks hold their fingers down throughout: the touches land and one begin_frame runs
// before timing starts, so the loops measure moves, not landings. Each iteration queues new
// positions, calls begin_frame, then makes its queries, in that order. The first uses a bare
// Input; the second also publishes its Input through the global services and must undo that before
// returning.
void BM_InputFrameTenFingers(benchmark::State& state) {
  hf::Input in;
  float x = 0.0f;
  for (int i = 0; i < 10; ++i) in.touch_down(i, {100.0f + 50.0f * i, 300.0f});
  in.begin_frame();
  for (auto _ : state) {
    x += 1.0f;
    for (int i = 0; i < 10; ++i) in.touch_move(i, {100.0f + 50.0f * i + x, 300.0f});
    // W is pressed again on each frame with x from 1 to 49, then released on each frame from 50 to
    // 101.
    if (x < 50.0f) in.press_key("W");
    else in.release_key("W");
    in.begin_frame();
    benchmark::DoNotOptimize(in.axis("Joystick Move Y"));
    benchmark::DoNotOptimize(in.key_down("Space"));
    if (x > 100.0f) x = 0.0f;
  }
}
BENCHMARK(BM_InputFrameTenFingers);

void BM_KitFrameTwoSticksAndAimArea(benchmark::State& state) {
  hf::Engine::Config config;
  hf::Engine engine(config);
  hf::Input in;
  in.set_screen_size(1280, 720);
  hf::services().input = &in;
  auto* a = engine.create_object("Move")->add_component<hf::joystick::VirtualJoystick>();
  a->joystick_name = "MovingPlayer";
  a->set_screen_rect({20, -20, 200, 200}, hf::ui::TouchAnchor::kBottomLeft);
  auto* b = engine.create_object("Look")->add_component<hf::joystick::VirtualJoystick>();
  b->joystick_name = "Rotating Player";
  b->set_screen_rect({-20, -20, 200, 200}, hf::ui::TouchAnchor::kBottomRight);
  int moves = 0;
  const auto sub = hf::joystick::subscribe_move([&](const hf::joystick::JoystickMove&) { ++moves; });
  hf::joystick::TouchArea aim({0, 0, 1066, 720});
  in.touch_down(0, {150, 150});
  in.touch_down(1, {1150, 150});
  in.touch_down(2, {600, 400});
  in.begin_frame();
  float x = 0.0f;
  for (auto _ : state) {
    // Cycles through 0 to 41, since 40 still steps up before the reset, so every finger moves on
    // every frame.
    x = x > 40.0f ? 0.0f : x + 1.0f;
    in.touch_move(0, {150 + x, 150});
    in.touch_move(1, {1150 - x, 150});
    in.touch_move(2, {600 + x, 400});
    in.begin_frame();
    benchmark::DoNotOptimize(aim.smoothed_drag());
  }
  benchmark::DoNotOptimize(moves);
  // The handler captures the local moves by reference, so it must not outlive this function.
  hf::joystick::unsubscribe(sub);
  // Drops the global pointer to the local Input before that object is destroyed.
  hf::services() = hf::Services{};
}
BENCHMARK(BM_KitFrameTwoSticksAndAimArea);

}  // namespace
