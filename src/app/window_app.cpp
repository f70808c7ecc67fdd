#include "app/window_app.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include <SDL.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/game_app.h"
#include "app/input_modes.h"
#include "app/lifecycle.h"
#include "app/script_runner.h"
#include "core/pref_keys.h"
#include "platform/android/device.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene_render/render_system.h"
#include "platform/ui/touch_feed.h"
#include "platform/ui/ui.h"

namespace hf::app {

namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program's static data is set up, just before main: the cold-start figure
// counts from here to the first frame on screen.
const Clock::time_point kProcessStart = Clock::now();

// The frame-time summary covers the last this many frames: about a minute at 60 Hz, enough
// for a stable median and 95th percentile without a history that grows for a whole session.
constexpr size_t kFrameHistory = 4096;
// The language is read back from the preference store this often, frames: a language change
// shows within half a second and the store is not read every frame.
constexpr uint64_t kLanguagePollFrames = 30;
// Texels per side of the sun's shadow map. bench_scene_render measured the showcase at
// 1280x720 on Mesa's software renderer about 10 % faster with 1024 than with 2048, and over
// the 80 m that receive shadows 1024 still gives a texel every 16 cm, enough for low-poly
// animals and trees.
constexpr int kShadowMapTexels = 1024;

std::filesystem::path assets_dir(const Options& opt) {
  if (!opt.assets_dir.empty()) return opt.assets_dir;
  if (const char* env = std::getenv("HF_ASSETS"); env && *env) return env;
  return HF_DEFAULT_ASSETS;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // Linux reports kibibytes.
}

// Culture code of a stored language name, for the fonts; the names are the ones the language
// screen stores.
std::string_view culture_of(std::string_view language) {
  if (language == "Japanese") return "ja";
  if (language == "Chinese") return "zh-CN";
  return "en";
}

// SDL falls back to its offscreen or dummy video driver when it finds no display. A game
// window nobody can see is no window, unless that driver was asked for by name
// (SDL_VIDEODRIVER=offscreen). Empty when there is a display.
std::string missing_display() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fmt::format("no display: {}", SDL_GetError());
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  std::string why;
  if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked))
    why = fmt::format("no display: SDL found only its '{}' video driver (is DISPLAY set?)", driver);
  if (!why.empty()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return why;
}

// Holds the video system that the display check started until the run ends. Shut down and
// started again, it would connect to the display twice, and a virtual display (Xvfb) that
// lost its only client resets itself first: together about 50 ms of every start.
struct VideoHold {
  VideoHold() = default;
  VideoHold(const VideoHold&) = delete;
  VideoHold& operator=(const VideoHold&) = delete;
  ~VideoHold() {
    if (held) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool held = false;
};

// The edges of the screen the widgets keep clear of: what --safe-area asks for (to try a
// phone's layout on the desktop), else what the device reports.
void apply_safe_insets(const WindowOptions& win, const Window& window) {
  const glm::ivec2 px = window.drawable_size();
  const DeviceInsets d = win.safe_area ? *win.safe_area : device_safe_insets(px.x, px.y);
  const ui::SafeInsets insets{static_cast<float>(d.left), static_cast<float>(d.top), static_cast<float>(d.right),
                              static_cast<float>(d.bottom)};
  if (insets == ui::safe_insets()) return;
  ui::set_safe_insets(insets);
  spdlog::info("safe area: {} px left, {} top, {} right, {} bottom kept clear", d.left, d.top, d.right, d.bottom);
}

// Frame times of the run, for the summary printed at exit.
class FrameTimes {
 public:
  void add(double ms) {
    history_[count_ % kFrameHistory] = static_cast<float>(ms);
    ++count_;
  }
  void log(double first_frame_ms) const {
    const size_t n = std::min(count_, kFrameHistory);
    if (n == 0) return;
    std::array<float, kFrameHistory> sorted = history_;
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
    const float median = sorted[n / 2];
    const float p95 = sorted[std::min(n - 1, (n * 95) / 100)];
    spdlog::info("frames: {}; frame time median {:.2f} ms, 95th percentile {:.2f} ms ({:.1f} frames per second); "
                 "first frame drawn {:.0f} ms after start; peak resident memory {:.1f} MiB",
                 count_, median, p95, median > 0.0f ? 1000.0f / median : 0.0f, first_frame_ms,
                 static_cast<double>(peak_resident_kib()) / 1024.0);
  }

 private:
  std::array<float, kFrameHistory> history_{};
  size_t count_ = 0;
};

}  // namespace

WindowRun run_window(const Options& opt, const WindowOptions& win) {
  WindowRun run;
  const bool shooting = !win.screenshot.empty();

  VideoHold video;
  if (std::string why = missing_display(); !why.empty()) {
    run.why = std::move(why);
    return run;
  }
  video.held = true;
  // Ahead of the window and the GL context, which take the longest and need none of these.
  std::unique_ptr<StartUpReads> ahead = begin_start_up_reads(opt);
  // On a phone the Java bridge and the first orientation must be there before the window is.
  install_device_java_bridge();
  request_orientation(OrientationRequest::kLandscape);
  WindowConfig wc;
  wc.width = win.width;
  wc.height = win.height;
  wc.fullscreen = win.fullscreen && !shooting;
  // A screenshot is the frame as rendered, not as a compositor shows it: the window stays
  // hidden and the run does not wait for vertical blanks.
  wc.hidden = shooting;
  wc.vsync = !shooting;
  WindowResult opened = Window::open(wc);
  if (!opened.ok()) {
    run.why = opened.error();
    return run;
  }
  std::unique_ptr<Window> window = std::move(opened.value());
  RendererConfig rc;
  rc.shadow_map_size = kShadowMapTexels;
  RendererResult made = Renderer::create(*window, rc);
  if (!made.ok()) {
    run.why = "the renderer cannot start: " + made.error();
    return run;
  }
  std::unique_ptr<Renderer> renderer = std::move(made.value());
  run.opened = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    spdlog::info("no gamepad support: {}", SDL_GetError());

  // Window-only services go in before the first scene loads, so its components find them.
  auto input = std::make_unique<Input>();
  input->set_screen_size(window->size().x, window->size().y);
  services().input = input.get();
  services().renderer = renderer.get();
  ui::set_screen_size(window->drawable_size().x, window->drawable_size().y);
  apply_safe_insets(win, *window);

  // A screenshot run makes no sound: the mixer plays to SDL's dummy device instead of waking
  // the machine's sound system (which on a build server only prints errors).
  if (shooting) setenv("SDL_AUDIODRIVER", "dummy", 0);
  Options game_opt = opt;
  game_opt.headless = false;
  std::unique_ptr<Game> game = start_game(game_opt, ahead.get());
  if (!game) {
    services() = Services{};
    run.exit_code = 2;
    return run;
  }
  Engine& engine = *game->engine;
  // Start-up may have made an input service of its own; then that one is fed and latched.
  Input& in = services().input ? *services().input : *input;
  if (&in == input.get()) engine.add_system(SystemPhase::Input, "input", [&in](float) { in.begin_frame(); });
  // A phone's accelerometer steers the car by tilt; a desktop has none and keeps the keys.
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0 && in.open_sensors() > 0) spdlog::info("accelerometer found: tilt steering on");
  in.set_orientation(static_cast<ScreenOrientation>(SDL_GetDisplayOrientation(0)));
  // Widgets take fingers before game controls see them: a press on a button claims it.
  const int pointer_listener = ui::install_touch_feed(in, [&window] { return window->pixel_scale(); });

  // Captured, the pointer is hidden and every motion looks; SDL keeps it inside the window.
  // The trace and the log hear changes only: a refused capture is asked for again every frame.
  auto modes = std::make_unique<InputModes>(in, [last = false, warned = false](bool captured) mutable {
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0 && !warned) {
      spdlog::warn("the pointer cannot be {} yet: {}", captured ? "captured" : "let go", SDL_GetError());
      warned = true;
    }
    const bool on = SDL_GetRelativeMouseMode() == SDL_TRUE;
    if (last != on) HF_TRACE("relative_mouse", {{"on", on}});
    last = on;
    return on == captured;
  });

  scene::RenderSystemConfig src;
  src.sprite_dir = assets_dir(opt) / "sprites";
  std::unique_ptr<scene::RenderSystem> render = scene::install_render_system(engine, *renderer, src);

  const int64_t frames = opt.frames.value_or(shooting ? 1 : 0);  // 0 = until closed
  const bool repeatable = shooting || script_requested();
  FrameTimes times;
  double first_frame_ms = -1.0;
  Clock::time_point last = Clock::now();
  bool running = true;
  for (int64_t frame = 1; running; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      if (e.type == SDL_QUIT) running = false;
      if (window->handle_event(e)) ui::set_screen_size(window->drawable_size().x, window->drawable_size().y);
      if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED))
        modes->set_focused(false);
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) modes->set_focused(true);
      if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.scancode == SDL_SCANCODE_F11) {
        window->toggle_fullscreen();
        ui::set_screen_size(window->drawable_size().x, window->drawable_size().y);
        continue;  // The frontend's key, not the game's.
      }
      in.feed_sdl_event(e);
      handle_app_event(e, engine, *game->prefs);
      if (e.type == SDL_WINDOWEVENT || e.type == SDL_DISPLAYEVENT) apply_safe_insets(win, *window);
    }
    if (!running) break;
    if (frame % static_cast<int64_t>(kLanguagePollFrames) == 1) {
      render->set_culture(culture_of(game->prefs->get_string(pref_keys::setlanguage)));
      apply_safe_insets(win, *window);  // a phone reports its insets once its window is laid out
    }

    // Frame to frame, so the figure includes presenting and any wait for the display.
    const Clock::time_point now = Clock::now();
    const float measured = std::chrono::duration<float>(now - last).count();
    last = now;
    // The first interval spans start-up and the first frame's model uploads, not play.
    if (frame > 2) times.add(measured * 1000.0);
    // A screenshot or a script repeats exactly: the fixed frame time, however long drawing takes.
    const float dt = repeatable ? opt.dt : std::clamp(measured, 0.0f, kMaxFrameSeconds);
    engine.step(dt);
    engine.render();
    const bool last_frame = frames > 0 && frame >= frames;
    if (shooting && last_frame) {
      const Status saved = renderer->save_png(win.screenshot);
      if (!saved.ok) {
        spdlog::error("screenshot failed: {}", saved.message);
        run.exit_code = 1;
      } else {
        spdlog::info("frame {} written to {}", frame, win.screenshot);
      }
    } else {
      window->present();
    }
    if (first_frame_ms < 0.0) {
      first_frame_ms = ms_since(kProcessStart);
      spdlog::info("first frame drawn {:.0f} ms after start", first_frame_ms);
    }
    if (last_frame) break;
  }
  times.log(first_frame_ms);

  in.remove_frame_listener(pointer_listener);
  modes.reset();
  render.reset();
  game.reset();  // Clears the services it filled in; ours go with it.
  services() = Services{};
  return run;
}

}  // namespace hf::app
