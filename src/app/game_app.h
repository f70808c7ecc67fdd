#pragma once
// Start-up shared by every frontend: find the assets, open the preference store, make the
// engine and its services, and load the first scene.

#include <memory>
#include <string>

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

/// Builds the game for `opt`; null with a logged reason when it cannot start.
std::unique_ptr<Game> start_game(const Options& opt);
/// Runs a headless game; returns the process exit code.
int run_headless(const Options& opt);

}  // namespace hf::app
