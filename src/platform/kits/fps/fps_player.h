#pragma once
// The shooter kit's player: a body that walks, sprints and jumps over the physics world's
// colliders, a look split between the body (turning) and a camera pivot (pitch), hit points
// with damage, healing and invulnerability, the crosshair and the use reticle with pick-up
// items. It reads its FpsInput (on the same object unless one is set) once per frame and drives
// the FpsWeapons it is given.
//
// The view toggle (toggleCameraDown) switches between the first-person view from the camera
// pivot and a third-person view: the scene's third_person_view object (a camera behind the
// pivot, so it follows the look) and the body model are shown only then.
//
// The body is moved kinematically by ray casts (ground below, walls ahead) rather than pushed by
// forces: a player must stop dead when the stick is let go and never slide off a slope, which a
// dynamic capsule makes hard. The object's origin is at the feet.

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace hf {

class FpsInput;
class FpsPlayer;
class FpsWeapons;

/// Something the use button acts on: the use reticle finds it on the object it rests on or a
/// parent, and holding use hands it the player. The kit's pick-ups are one kind (fps_items.h);
/// the player owns this so that it needs nothing of them, which stand above it.
class FpsUsable {
 public:
  /// Whether it took effect (a pick-up that would do nothing declines).
  virtual bool use_by(FpsPlayer& player) = 0;

 protected:
  ~FpsUsable() = default;
};

/// The player names its weapons by reference only. How scene data names that reference is
/// said where the weapons are (fps_weapons.cpp), so the player needs nothing of them: they
/// stand above it, starting shots from its eye and firing on its input.
template <>
struct FieldCodec<Ref<FpsWeapons>> {
  static constexpr const char* kName = "component reference";
  static bool read(const Json& j, Ref<FpsWeapons>& v, LoadContext& c);
};

class FpsPlayer : public Component {
 public:
  // ---- set by the scene
  float walk_speed = 4.0f;        ///< m/s. [Limit: >= 0]
  float sprint_speed = 7.0f;      ///< m/s while sprinting forward. [Limit: >= walk_speed]
  float jump_speed = 5.0f;        ///< Upward speed at take-off, m/s. [Limit: >= 0]
  float gravity = 9.81f;          ///< m/s^2 downward while in the air. [Limit: >= 0]
  float radius = 0.35f;           ///< Body radius for wall tests, m. [Limit: > 0]
  float step_height = 0.4f;       ///< Highest ledge walked up without a jump, m. [Limit: >= 0]
  float eye_height = 1.6f;        ///< Camera pivot height above the feet, m (used when no pivot is set).
  float look_sensitivity = 0.2f;  ///< Degrees of turn per look unit. [Limit: >= 0]
  float max_pitch = 80.0f;        ///< Highest and lowest pitch, degrees. [Limit: 0..89]
  float use_distance = 2.5f;      ///< Reach of the use reticle, m. [Limit: > 0]
  int32_t ground_layers = -1;     ///< Layer bits the feet stand on and walls stop; -1 all but the character layer.
  ObjectRef camera_pivot;         ///< Child that pitches; looks and shots start from it.
  ObjectRef crosshair;            ///< Optional object shown while the crosshair is shown.
  ObjectRef third_person_view;    ///< Optional camera object shown in the third-person view only.
  ObjectRef third_person_body;    ///< Optional body model shown in the third-person view only.
  Ref<FpsInput> input;            ///< The input state; the FpsInput on this object when not set.
  Ref<FpsWeapons> weapons;        ///< Weapons it drives; optional.
  float hitPoints = 100.0f;       ///< Health now. [Limit: 0..maximumHitPoints]
  float maximumHitPoints = 100.0f;///< [Limit: > 0]
  bool invulnerable = false;      ///< Damage is ignored while set.
  bool restarting = false;        ///< True from death until reset_player(); the input is ignored meanwhile.

  /// Lowers the hit points by `damage` unless invulnerable or already dead; at 0 the player
  /// dies and restarting is set. Returns the damage that took effect.
  float apply_damage(float damage);
  /// Raises the hit points by `amount`, at most to the maximum. Returns what was added.
  float heal(float amount);
  /// Back to full health at `position`, restarting cleared.
  void reset_player(const glm::vec3& position);
  bool dead() const { return hitPoints <= 0.0f; }

  void show_crosshair(bool shown);
  bool crosshair_shown() const { return crosshair_shown_; }
  /// Third-person view on or off (first-person when off).
  void set_third_person(bool on);
  bool third_person() const { return third_person_; }

  bool grounded() const { return grounded_; }
  glm::vec3 velocity() const { return velocity_; }  ///< m/s, this frame's.
  float yaw() const { return yaw_; }                 ///< Degrees about world up.
  float pitch() const { return pitch_; }             ///< Degrees, + up. [Limit: -max_pitch..max_pitch]
  void set_look(float yaw_degrees, float pitch_degrees);

  /// Where shots and the use reticle start, and which way they go.
  glm::vec3 eye_position() const;
  glm::vec3 eye_forward() const;
  /// What the use reticle rests on this frame (a pick-up), if anything.
  FpsUsable* use_target() const;

  FpsInput* input_state() const;

  /// The nearest hit along a ray that is not part of this player's own hierarchy.
  std::optional<RayHit> cast_excluding_self(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                            uint32_t layer_mask, SceneObject** hit_object) const;

  static void reflect(Reflect<FpsPlayer>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  void move(const FpsInput& in, float dt);
  void look(const FpsInput& in);
  void use(const FpsInput& in);
  uint32_t ground_mask() const;
  void apply_damage_method(float damage) { apply_damage(damage); }
  void heal_method(float amount) { heal(amount); }

  bool crosshair_shown_ = true;
  bool third_person_ = false;
  bool toggle_held_ = false;  ///< toggleCameraDown was set last frame: one toggle per press.
  bool grounded_ = false;
  glm::vec3 velocity_{0.0f};
  float vertical_speed_ = 0.0f;
  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
  float floor_y_ = 0.0f;  ///< Where the feet stop when there is no physics world.
  ObjectRef use_target_;
  mutable std::vector<RayHit> hits_;  ///< Reused by cast_excluding_self.
};

}  // namespace hf
