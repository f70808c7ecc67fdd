#pragma once
// What the command line asks the game to do.

#include <cstdint>
#include <optional>
#include <string>

namespace hf::app {

struct Options {
  bool headless = false;
  std::string scene;          ///< Scene to start in; empty = the first of the build list.
  std::optional<int64_t> frames;  ///< Frames to run; headless runs default to kDefaultHeadlessFrames.
  float dt = 1.0f / 60.0f;    ///< Fixed frame time of a headless run, seconds.
  uint64_t seed = 1;
  std::string trace_file;
  std::string prefs_file;     ///< Empty = HUNTFALL_PREFS, else the default data folder.
  std::string assets_dir;     ///< Empty = HF_ASSETS, else the source tree's assets.
};

/// Exit code of a run that could not start or finish what it was asked: a refused option, a
/// scene, save or script that cannot be used, a trace that could not be written.
inline constexpr int kExitRefused = 2;

/// Headless runs stop by themselves after this many frames unless told otherwise (10 s at 60 Hz).
inline constexpr int64_t kDefaultHeadlessFrames = 600;

}  // namespace hf::app
