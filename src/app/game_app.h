#pragma once
// Start-up shared by every frontend: find the assets, open the preference store, make the
// engine and its services, and load the first scene.

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/input_modes.h"
#include "app/options.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/core/engine.h"
#include "platform/net/http.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"

namespace hf::app {

struct Game {
  std::unique_ptr<Prefs> prefs;
  std::unique_ptr<AudioClipLibrary> clips;
  std::unique_ptr<AudioBackend> audio;
  std::unique_ptr<Http> http;      ///< The cross-promotion's requests; results reach the loop through the main queue.
  std::unique_ptr<PhysicsWorld> physics;  ///< Colliders leave it as the engine goes, so it outlives the engine.
  std::unique_ptr<Engine> engine;  ///< Components still use the services, so it goes before them.
  std::unique_ptr<InputModes> input_modes;  ///< Headless runs' capture and menu focus; a window makes its own.
  ~Game();
};

/// Adds every component type of the game and the platform to `registry`; start_game calls it.
void register_game_types(TypeRegistry& registry);

/// What start_game reads that needs no window: the preference store and the first scene's data.
/// A window frontend begins these before it opens the window and the GL context, the longest
/// wait of a start, so the two overlap; start_game takes them.
struct StartUpReads {
  std::filesystem::path prefs_path;
  std::future<PrefsOpenResult> prefs;
  std::vector<std::string> build_list;
  std::string scene;  ///< The first scene's name; empty when there is none.
  struct SceneRead {
    std::filesystem::path file;
    std::filesystem::file_time_type written;  ///< What the file was when read: taken only if it still is.
    std::uintmax_t size = 0;
    Json json;
    bool ok = false;  ///< Read and parsed; else start_game reads it again and reports what is wrong.
  };
  std::future<SceneRead> scene_read;
};

/// Begins opening the preference store and reading the first scene of `opt`, each on a thread.
std::unique_ptr<StartUpReads> begin_start_up_reads(const Options& opt);

/// Builds the game for `opt`; null with a logged reason when it cannot start. `ahead`, begun
/// for the same `opt`, gives what was read ahead of it; without it everything is read here.
std::unique_ptr<Game> start_game(const Options& opt, StartUpReads* ahead = nullptr);
/// Runs a headless game; returns the process exit code.
int run_headless(const Options& opt);

}  // namespace hf::app
