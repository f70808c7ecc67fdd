#pragma once
// The game's services around a WorldRig, as the headless start sets them up: an empty
// in-memory preference store (a fresh install), the clock it is given, and on request silent audio that records every
// request with the shipped clip library, a physics world, and an input service on a 1280x720
// screen latched in the Input phase with its touches handed to the widgets the way the game
// hands them (a touch a widget takes is claimed, so the sticks leave it alone).

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/audio/audio_clip_library.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/input/input.h"
#include "platform/locale/date_time.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/touch_feed.h"
#include "platform/ui/ui.h"
#include "support/world_rig.h"

namespace hf::test {

inline constexpr int kRigScreenW = 1280;
inline constexpr int kRigScreenH = 720;

class GameRig {
 public:
  struct Parts {
    bool sounds = false;   ///< Silent audio and the shipped clips.
    bool physics = false;  ///< A physics world and the world step.
    bool input = false;    ///< The input service, its touches fed to the widgets.
  };
  /// `clock`, if given, is the services' clock and lives as long as the scene.
  GameRig(Engine::Config config, Parts parts, std::unique_ptr<Clock> clock = nullptr)
      : parts_(parts),
        prefs_(Prefs::open_in_memory()),
        clock_(std::move(clock)),
        clips_(parts.sounds ? std::make_unique<AudioClipLibrary>(std::string(HF_SOURCE_DIR) + "/assets/sounds") : nullptr),
        world_(std::in_place, std::move(config), parts.physics) {
    services().prefs = &prefs_;
    services().clock = clock_.get();
    if (parts.sounds) {
      services().clips = clips_.get();
      services().audio = &audio_;
    }
    if (parts.input) {
      services().input = &input_;
      input_.set_screen_size(kRigScreenW, kRigScreenH);
      ui::set_screen_size(kRigScreenW, kRigScreenH);
      ui::reset();
      engine().add_system(SystemPhase::Input, "input", [this](float) { input_.begin_frame(); });
      ui::install_touch_feed(input_);
    }
  }
  ~GameRig() {
    world_.reset();
    if (parts_.input) ui::reset();
  }
  GameRig(const GameRig&) = delete;
  GameRig& operator=(const GameRig&) = delete;

  Engine& engine() const { return world_->engine(); }
  PhysicsWorld& physics() { return world_->physics(); }
  Prefs& prefs() { return prefs_; }
  Input& input() { return input_; }
  SilentAudioBackend& audio() { return audio_; }
  const SilentAudioBackend& audio() const { return audio_; }
  void frames(int n, float dt = 1.0f / 60.0f) { world_->frames(n, dt); }

 private:
  Parts parts_;
  Prefs prefs_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<AudioClipLibrary> clips_;
  SilentAudioBackend audio_;
  Input input_;
  // Last, so the scene is torn down before the services its components reach.
  std::optional<WorldRig> world_;
};

}  // namespace hf::test
