// huntfall: the game. With --headless it runs the same frame loop with no window, a fixed frame
// time and a seed, so a run repeats exactly and can be traced.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
  hf::app::Options opt;
  CLI::App cli{"Huntfall: hunt across three missions by car, helicopter and on foot."};
  cli.add_flag("--headless", opt.headless, "Run with no window: fixed frame time, seeded, optionally traced");
  cli.add_option("--scene", opt.scene, "Scene to start in (default: the first of the build list)");
  int64_t frames = 0;
  auto* frames_opt = cli.add_option("--frames", frames, "Frames to run, then exit")->check(CLI::PositiveNumber);
  cli.add_option("--dt", opt.dt, "Seconds per frame in a headless run")->check(CLI::Range(0.0001f, 1.0f));
  cli.add_option("--seed", opt.seed, "Seed of the run's random numbers");
  cli.add_option("--trace", opt.trace_file, "Write what happens, one JSON object per line, to FILE");
  cli.add_option("--prefs", opt.prefs_file, "Preference file (default: $HUNTFALL_PREFS, else ~/.local/share/huntfall)");
  cli.add_option("--assets", opt.assets_dir, "Asset folder (default: $HF_ASSETS, else the source tree's)");
  CLI11_PARSE(cli, argc, argv);
  if (frames_opt->count() > 0) opt.frames = frames;

  if (!opt.headless) {
    spdlog::warn("the window frontend is not built yet; running headless");
    opt.headless = true;
  }
  return hf::app::run_headless(opt);
}
