#pragma once
// Starting straight into a level (--mission, --level, --vehicle) and the autoplayer (--autoplay):
// a bot that plays a level through the same input layer a person uses. It taps the skip and
// heal buttons, drives the car with the driving axes, leaves it with the vehicle key, turns
// the view with mouse motion, fires and reloads with the gamepad's trigger and R, and walks
// with W and Left Shift. It reads the scene only to decide what to do, never to act.
//
// The start-up hooks (start_game calls prepare_play, run_headless calls run_autoplay) also set
// up, for headless runs, an input service fed to the widgets as the window feeds it.

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/options.h"
#include "platform/core/engine.h"

namespace CLI {
class App;
}

namespace hf::app {

/// What the command line asked of level play.
struct PlayChoice {
  std::optional<int> mission;  ///< 1-based; opens the scene "Mission<M>" directly. [Limit: 1..3]
  std::optional<int> level;    ///< 1-based level of that mission. [Limit: 1..11]
  std::optional<int> vehicle;  ///< The hub's active_Car_no: 0..2 a car, 3 the helicopter. [Limit: 0..3]
  bool autoplay = false;       ///< The bot plays.
};

PlayChoice& play_choice();

/// Adds --mission, --level, --vehicle and --autoplay to the command line.
void add_play_options(CLI::App& cli);
/// After parsing: a direct start opens its mission scene unless --scene named another.
void finish_play_options(Options& opt);

/// Start-up hook, after the engine exists and before the first scene loads: level services,
/// the hub's choice of mission, level and vehicle, and the bot when asked for.
void prepare_play(Engine& engine, bool headless);

/// Headless autoplay: steps until the level is won or lost (or `opt.frames` run out), prints
/// the result and the score, and returns 0 when won, 3 when lost or unfinished.
int run_autoplay(Engine& engine, const Options& opt);

/// How a level ended, as the HUD shows it.
enum class LevelOutcome : int32_t { kPlaying = 0, kWon = 1, kLost = 2 };
/// The outcome shown now: the complete or the failed panel of the registered HUD.
LevelOutcome level_outcome();

/// The bot. One per engine; it runs as a system after every component's frame and writes
/// input for the next frame.
class Autoplayer {
 public:
  /// Installs the bot on `engine` (a Late-phase system); the destructor takes it out.
  explicit Autoplayer(Engine& engine);
  ~Autoplayer();
  Autoplayer(const Autoplayer&) = delete;
  Autoplayer& operator=(const Autoplayer&) = delete;

  /// One decision: reads the level, writes this frame's input. Public for tests.
  void step();

  /// Pulls of the trigger so far (the weapon's own rate decides how many become shots).
  int32_t trigger_pulls() const { return trigger_pulls_; }

 private:
  struct Target;
  void release_pulses();
  void tap(const SceneObject& widget);
  void pulse(const char* key);
  void hold(const char* key, bool& state, bool down);
  void stop_driving();
  void drive(const Target& target);
  void fight(const Target& target);
  void idle_on_foot();

  Engine& engine_;
  int system_ = -1;
  std::string pulsed_;         ///< Key pressed last step, released this one.
  bool tapping_ = false;       ///< A finger is down on a widget since last step.
  bool holding_forward_ = false;
  bool holding_sprint_ = false;
  bool steering_ = false;
  double left_car_at_ = -1.0;  ///< Scaled time the vehicle key was pressed, or < 0.
  double stuck_since_ = -1.0;
  double last_heal_ = -100.0;
  double last_skip_ = -100.0;
  int32_t trigger_pulls_ = 0;
  Ref<Component> target_;      ///< The animal aimed at last step.
};

}  // namespace hf::app
