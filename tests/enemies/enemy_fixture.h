#pragma once
// A small real level for the enemies (tests/data/scenes/EnemyLevel.json): a navigation mesh
// built from its ground colliders, physics, the level controller, the HUD, the player's car
// and hit point, and recording audio. Creatures come from tests/data/templates (the test
// creature) or assets/templates (the shipped ones). Frames are 1/60 s.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Game_Controller.h"
#include "enemies/Enemy_AI.h"
#include "enemies/enemy_links.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/core/services.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/world/collider.h"
#include "platform/world/nav_surface.h"
#include "platform/world/world.h"
#include "play/Scene_Controller.h"
#include "play/UIController.h"
#include "support/game_rig.h"

namespace hf::test {

inline constexpr float kFrame = 1.0f / 60.0f;

/// Stands in for the level mode switcher: it offers the cut-scene its handles and counts the
/// two calls the cut-scene makes by name.
class CutScene_Switcher : public Component, public CutScene_Player {
 public:
  ObjectRef car;
  ObjectRef camera;
  ObjectRef black;
  Ref<Component> weapons;
  int deactivated = 0;
  int shooter = 0;
  void DeactiveAll() { ++deactivated; }
  void Active_Shooter() { ++shooter; }
  CutScene_Refs cutscene_refs() const override { return {car, camera, black, weapons}; }
  static void reflect(Reflect<CutScene_Switcher>& r) {
    r.method("DeactiveAll", &CutScene_Switcher::DeactiveAll).method("Active_Shooter", &CutScene_Switcher::Active_Shooter);
  }
};

/// Stands in for the joystick-state component.
class Joystick_StandIn : public Component, public Turn_Joystick_State {
 public:
  bool can_move = true;
  bool joystick_canMOVE() const override { return can_move; }
};

/// Stands in for the shooter kit's weapon handling: something to be switched on.
class Weapons_StandIn : public Component {};

class EnemyTest : public ::testing::Test, public GameRig {
 public:
  // Public: table rows act on the fixture through these.
  EnemyTest();

  Game_Controller& hub() { return Game_Controller::Instance(); }
  Scene_Controller& level() { return *hub().ref_Scene_Controller.get(); }
  UIController& hud() { return *hub().ref_UIController.get(); }

  /// Loads EnemyLevel and lets its managers register (one frame).
  void load_level();
  void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

  /// A creature from a template at `at`; `attacking` decides the kind before it first runs.
  Enemy_AI* spawn(glm::vec3 at, bool attacking = true, const char* tmpl = "EnemyCreature");
  /// Moves the point creatures go for (and the car under it).
  void place_player(glm::vec3 at);
  SceneObject* object(const char* path) { return engine().find_path(path); }

  /// The cut-scene's stand-ins, registered in the hub.
  CutScene_Switcher& install_switcher();
  /// A sound manager in the hub (strike and attack sounds need one).
  void install_sound_manager();

  std::vector<nlohmann::json> traced(const std::string& event) const;
  size_t count(const std::string& event) const { return traced(event).size(); }
  /// One-shots of `clip` the audio backend was asked for.
  int plays_of(const std::string& clip) const;
};

}  // namespace hf::test
