#pragma once
// How the enemies reach the rest of the game: always through the hub, always testing the
// manager for liveness first. The level controller, the HUD and the sound manager are used
// directly; the player's side (the mode switcher GPButtonsHandler, the joystick state
// RotatingExample, the car marker Player_Handler) is reached through the small interfaces
// below, which those components implement, so this subsystem needs none of their headers and
// a level without a player (tests, the designer's test mode) simply finds none.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"

/// Where a creature is in its life, shared by Enemy_AI (which uses them all) and
/// Animal_Walking_AI (which only dies), so both read the same names from scene data.
enum class CreatureStatus : int32_t {
  none = 0, idle = 1, petroling = 2, chasing = 3, attacking = 4,
  fake_chasing = 5, fake_attacking = 6, hiding = 7, death = 8, fake_petroling = 9,
};
HF_ENUM_NAMES(CreatureStatus, {"none", 0}, {"idle", 1}, {"petroling", 2}, {"chasing", 3}, {"attacking", 4},
              {"fake_chasing", 5}, {"fake_attacking", 6}, {"hiding", 7}, {"death", 8}, {"fake_petroling", 9});

class Scene_Controller;
class UIController;
class Sound_Controller;

/// What the first-kill cut-scene needs of the level mode switcher (GPButtonsHandler): the
/// player's car, whose rigid body is held kinematic, the car camera and black fade image it
/// shows at the end, and the shooter kit's weapon-handling component it switches on. Its
/// DeactiveAll and Active_Shooter are called by name.
struct CutScene_Refs {
  hf::ObjectRef PlayerCar;                 ///< Carries the car's Rigidbody.
  hf::ObjectRef car_Camera;                ///< Shown when the cut-scene ends.
  hf::ObjectRef ref_Black_Image;           ///< Shown when the cut-scene ends.
  hf::Ref<hf::Component> weapon_handling;  ///< The kit's weapon handling on ref_player_weapon.
};

class CutScene_Player {
 public:
  virtual CutScene_Refs cutscene_refs() const = 0;

 protected:
  ~CutScene_Player() = default;
};

/// Implemented by the joystick-state component (RotatingExample): its canMOVE, true while the
/// "Rotating Player" joystick is not being dragged.
class Turn_Joystick_State {
 public:
  virtual bool joystick_canMOVE() const = 0;

 protected:
  ~Turn_Joystick_State() = default;
};

/// A delayed call that a per-frame step re-arms on every frame its condition holds (the
/// design's "after 3 s call ChangeDestination" while standing still). Scheduling one engine
/// call per frame per creature would leave thousands pending at a time, so the due times are
/// kept here and the owner runs its call itself when one falls due, in scaled time like an
/// engine call.
class Rearmed_Call {
 public:
  void arm(double due_time);
  /// True when at least one armed time is due at `now`; those times are used up.
  bool take_due(double now);
  size_t pending() const { return count_; }

 private:
  /// Three seconds of frames at up to 170 a second; past that the newest time stands in for
  /// the one before it, which moves a call by one frame.
  static constexpr size_t kSlots = 512;
  std::array<double, kSlots> due_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

namespace enemy_links {

Scene_Controller* level();
UIController* hud();
Sound_Controller* sound();
/// The player's car object (the hub's ref_Player marker), or null.
hf::SceneObject* player_object();
/// The level mode switcher, or null; `refs` is filled when it offers the cut-scene handles.
hf::Component* mode_switcher(CutScene_Refs* refs = nullptr);
/// The hub's canMOVE: true with no joystick-state component (nobody is dragging one).
bool joystick_canMOVE();
/// Holds (true) the player's car still through its rigid body's kinematic flag.
void hold_player_car();

/// The level's two first-kill cut-scene flags as the preference store holds them.
struct CutScene_Flags {
  int32_t effect = 0;      ///< "effect": 1 once the cut-scene has ended.
  int32_t resetstate = 0;  ///< "resetstate": 1 from its start until the player presses a pedal.
};
/// Every creature asks every frame; the flags are read from `store` again only after it changed.
const CutScene_Flags& cut_scene_flags(const hf::Prefs& store);

/// The enemy a part belongs to: the nearest of `part` and its ancestors that carries a damage
/// receiver (a component taking "ApplyDamage": Enemy_AI, DamageEnemy, Animal_Walking_AI).
/// Soldiers and deer stand inside a level's world, so the topmost ancestor is the level
/// container, never the enemy. With no receiver anywhere above, `part` itself.
hf::SceneObject& enemy_root(hf::SceneObject& part);
/// `object` is `ancestor` or lies below it.
bool is_part_of(const hf::SceneObject& object, const hf::SceneObject& ancestor);

/// An active scene object by name, remembered while it lives and stays active and shared by
/// every enemy, so hundreds of per-frame steps do not each search the whole scene. A missing
/// one is searched for on every call: that costs only in a level that lacks it.
hf::SceneObject* find_named(std::string_view name);

/// Random point inside the unit sphere, from the engine's seeded generator.
glm::vec3 random_inside_unit_sphere();

}  // namespace enemy_links
