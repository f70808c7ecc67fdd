// What the player waits for in the menus: the cold start from the splash to the main menu's
// first frame (the splash's bar fills at its own rate, 0.006 a frame), and a frame in which the
// menu switches screens. Headless, at 60 frames a second; the frames of the cold start are a
// counter, so the wall time on a phone is frames / 60 s plus the measured work.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/Game_Controller.h"
#include "menus/UIScreens.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/locale/date_time.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// A fresh install's game without a window: the shipped scenes, an empty store, silent audio.
struct MenuGame {
  MenuGame() : prefs(hf::Prefs::open_in_memory()), clips(std::string(HF_SOURCE_DIR) + "/assets/sounds") {
    hf::services().prefs = &prefs;
    hf::services().audio = &audio;
    hf::services().clips = &clips;
    hf::services().input = &input;
    hf::services().clock = &clock;
    hf::ui::set_screen_size(1280, 720);
    hf::ui::reset();
    hf::Engine::Config c;
    c.scene_dirs = {std::string(HF_SOURCE_DIR) + "/assets/scenes"};
    c.template_dirs = {std::string(HF_SOURCE_DIR) + "/assets/templates"};
    c.build_list = {"Splash", "Main_MenuS"};
    engine = std::make_unique<hf::Engine>(c);
    engine->add_system(hf::SystemPhase::Input, "input", [this](float) { input.begin_frame(); });
  }
  ~MenuGame() {
    engine.reset();
    hf::services() = hf::Services{};
  }
  /// One frame as the player sees it: the step, then the widgets' draw list.
  void frame() {
    engine->step(kFrame);
    hf::ui::collect_draw_list(draw);
  }

  hf::Prefs prefs;
  hf::SilentAudioBackend audio;
  hf::AudioClipLibrary clips;
  hf::Input input;
  hf::SystemClock clock;
  std::unique_ptr<hf::Engine> engine;
  hf::ui::DrawList draw;
};

void BM_ColdStartToMainMenu(benchmark::State& state) {
  int64_t frames = 0;
  for (auto _ : state) {
    MenuGame game;
    if (!game.engine->load_scene_now("Splash").ok) {
      state.SkipWithError("the splash scene does not load");
      return;
    }
    frames = 0;
    while (game.engine->active_scene() != "Main_MenuS" && frames < 1000) {
      game.frame();
      ++frames;
    }
    game.frame();  // the menu's first frame
    ++frames;
    benchmark::DoNotOptimize(game.draw.data());
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["at_60Hz_s"] = static_cast<double>(frames) / 60.0;
}
BENCHMARK(BM_ColdStartToMainMenu)->Unit(benchmark::kMillisecond);

/// A frame of the menu with (range 1) and without (range 0) a screen switch in it, going round
/// the screens the play flow and the top bar reach.
void BM_MenuFrame(benchmark::State& state) {
  MenuGame game;
  if (!game.engine->load_scene_now("Main_MenuS").ok) {
    state.SkipWithError("the menu scene does not load");
    return;
  }
  for (int i = 0; i < 10; ++i) game.frame();
  UIScreens* screens = Game_Controller::Instance().ref_UIScreens.get();
  // Every screen once, so first runs are behind us and what is measured is the switch itself.
  for (int n = 0; n <= 6; ++n) {
    screens->setScreen(n);
    game.frame();
  }
  const bool switching = state.range(0) != 0;
  constexpr int kRound[] = {0, 2, 3, 5, 4, 6};
  size_t next = 0;
  for (auto _ : state) {
    if (switching) {
      screens->setScreen(kRound[next]);
      next = (next + 1) % std::size(kRound);
    }
    game.frame();
  }
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
