// huntfall: the game. With --headless it runs the same frame loop with no window, a fixed frame
// time and a seed, so a run repeats exactly and can be traced.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
// On Android SDL renames main to the entry point its activity calls.
#include <SDL_main.h>
#include <spdlog/spdlog.h>

#include "app/autoplay.h"
#include "app/game_app.h"
#include "app/options.h"
#include "app/script_runner.h"
#include "app/window_app.h"

namespace {

// CLI11's own number checks let through what its conversion quietly bends: "nan" passes a range
// test, a frame count past 2^63 becomes the largest one, and "-1" becomes the largest seed.
// These read the text exactly, whole, in plain decimal.
template <typename T>
CLI::Validator whole_number(T low, T high) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        T value{};
        const char* end = text.data() + text.size();
        const auto [stop, ec] = std::from_chars(text.data(), end, value);
        if (text.empty() || ec != std::errc() || stop != end || value < low || value > high)
          return fmt::format("a whole number from {} to {} is needed, not '{}'", low, high, text);
        return {};
      },
      fmt::format("{}..{}", low, high));
}

CLI::Validator seconds_per_frame(float low, float high) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        float value = 0.0f;
        const char* end = text.data() + text.size();
        const auto [stop, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || stop != end || !std::isfinite(value) || value < low || value > high)
          return fmt::format("a number of seconds from {} to {} is needed, not '{}'", low, high, text);
        return {};
      },
      fmt::format("{}..{}", low, high));
}

}  // namespace

int main(int argc, char** argv) {
  hf::app::Options opt;
  CLI::App cli{"Huntfall: hunt across three missions by car, helicopter and on foot."};
  cli.add_flag("--headless", opt.headless, "Run with no window: fixed frame time, seeded, optionally traced");
  cli.add_option("--scene", opt.scene, "Scene to start in (default: the first of the build list)");
  int64_t frames = 0;
  auto* frames_opt = cli.add_option("--frames", frames, "Frames to run, then exit")
                         ->check(whole_number<int64_t>(1, std::numeric_limits<int64_t>::max()));
  cli.add_option("--dt", opt.dt, "Seconds per frame in a headless run")->check(seconds_per_frame(0.0001f, 1.0f));
  cli.add_option("--seed", opt.seed, "Seed of the run's random numbers")
      ->check(whole_number<uint64_t>(0, std::numeric_limits<uint64_t>::max()));
  cli.add_option("--trace", opt.trace_file, "Write what happens, one JSON object per line, to FILE");
  cli.add_option("--prefs", opt.prefs_file, "Preference file (default: $HUNTFALL_PREFS, else ~/.local/share/huntfall)");
  cli.add_option("--assets", opt.assets_dir, "Asset folder (default: $HF_ASSETS, else the source tree's)");
  hf::app::WindowOptions win;
  auto* shot_opt = cli.add_option("--screenshot", win.screenshot, "Render frame N (--frames, default 1) to this PNG and exit");
  cli.add_option("--width", win.width, "Window width in points (default 1280)")->check(CLI::Range(1, 16384));
  cli.add_option("--height", win.height, "Window height in points (default 720)")->check(CLI::Range(1, 16384));
  cli.add_flag("--fullscreen", win.fullscreen, "Start in fullscreen (F11 toggles)");
  std::vector<int> safe_area;
  cli.add_option("--safe-area", safe_area, "Keep widgets off the screen's edges as a phone's notch would: L,T,R,B pixels")
      ->expected(4)
      ->delimiter(',')
      ->check(CLI::NonNegativeNumber);
  shot_opt->excludes("--headless");
  std::string script;
  cli.add_option("--script", script,
                 "Play the steps in FILE (see the README), then exit: 0 passed, 1 a step failed, 2 unreadable");
  hf::app::add_play_options(cli);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version are "errors" that exit 0; a refused option ends like any other
    // refused input (README: exit codes).
    const int code = cli.exit(e);
    return code == 0 ? 0 : hf::app::kExitRefused;
  }
  if (frames_opt->count() > 0) opt.frames = frames;
  if (safe_area.size() == 4) win.safe_area = hf::DeviceInsets{safe_area[0], safe_area[1], safe_area[2], safe_area[3]};
  hf::app::finish_play_options(opt);
  if (!script.empty()) hf::app::request_script(script);

  if (!opt.headless) {
    const hf::app::WindowRun run = hf::app::run_window(opt, win);
    if (run.opened && hf::app::script_requested()) return hf::app::script_exit_code(run.exit_code);
    if (run.opened) return run.exit_code;
    if (!win.screenshot.empty()) {
      spdlog::critical("cannot take a screenshot without a window: {}", run.why);
      return hf::app::kExitRefused;
    }
    spdlog::warn("no window ({}); running headless", run.why);
    opt.headless = true;
  }
  return hf::app::run_headless(opt);
}
