#pragma once
// The shooter kit's weapons: a list by position, each with a magazine, reserve rounds, a fire
// rate and a reload time, firing either an instant ray or an arrow that flies under gravity.
// Hits are served to the kit's own FpsTarget components on the object that was hit, then, for
// colliders on the character layer, handed to the game through fps_hooks().character_hit.
//
// Firing follows the input's press, not its hold: one tap, one shot. A weapon marked automatic
// keeps firing at its rate while fireHold stays set. With a `sound` source set, each shot plays
// its weapon's clip and a reload the reload clip, while fps_hooks().effects_on allows.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio_source/audio_source.h"
#include "platform/core/engine.h"
#include "platform/kits/fps/fps_player.h"

namespace hf {

struct FpsWeapon {
  enum class Kind : int32_t { Ray = 0, Arrow = 1 };
  std::string name;               ///< Shown in traces.
  Kind kind = Kind::Ray;
  bool have = true;               ///< The player carries it (the scene's setting before the game's rule).
  float damage = 25.0f;           ///< Points dealt to the kit's own targets per hit. [Limit: >= 0]
  float fire_rate = 4.0f;         ///< Shots per second at most. [Limit: > 0]
  bool automatic = false;         ///< Keeps firing while held.
  int32_t magazine_size = 12;     ///< [Limit: >= 1]
  int32_t bullets_left = 12;      ///< Rounds in the magazine. [Limit: 0..magazine_size]
  int32_t reserve_ammo = 60;      ///< Rounds carried besides the magazine. [Limit: >= 0]
  float reload_seconds = 1.5f;    ///< [Limit: >= 0]
  float range = 300.0f;           ///< Ray weapons: m. [Limit: > 0]
  float arrow_speed = 60.0f;      ///< Arrows: launch speed, m/s. [Limit: > 0]
  float zoom_fov = 30.0f;         ///< Field of view while zoomed, degrees. [Limit: 1..179]
  bool scope = false;             ///< Zooming looks through a telescopic sight rather than along the barrel.
  AudioClipRef shot_sound;        ///< Played once on `FpsWeapons::sound` as each shot goes off; none when unnamed.

  static void reflect(Reflect<FpsWeapon>& r);
};

class FpsWeapons : public Component {
 public:
  std::vector<FpsWeapon> weapons;   ///< By position.
  Ref<FpsPlayer> player;            ///< Whose eye shots start from and whose input fires them.
  float normal_fov = 60.0f;         ///< Field of view when not zoomed, degrees. [Limit: 1..179]
  int32_t shot_layers = -1;         ///< Layer bits shots can hit; -1 every layer.
  /// Takes the first weapon in hand as soon as the list is set up. Otherwise the player's
  /// first "next weapon" (a positive mouseWheel) draws it, so the game decides when.
  bool draw_on_start = false;
  Ref<AudioSource> sound;           ///< Where shots and reloads are heard; silent when unset.
  AudioClipRef reload_sound;        ///< Played once as a reload starts.

  /// Position of the weapon in hand, or -1 when the player has none.
  int32_t current() const { return current_; }
  /// The weapon the first "next weapon" draws (set up with the list), or -1.
  int32_t first() const { return first_; }
  const FpsWeapon* in_hand() const;
  FpsWeapon* in_hand();
  /// Takes weapon `position` in hand; false (and a log line) when it is not carried.
  bool select(int32_t position);
  /// The next carried weapon after the one in hand (wrapping), or the previous one. With
  /// nothing in hand it draws the first weapon.
  void select_next(int direction);
  bool reloading() const { return reload_left_ > 0.0f; }
  bool zoomed() const { return zoomed_; }
  /// Zoomed with a weapon that has a telescopic sight: the view is the scope's.
  bool scoped() const;
  float field_of_view() const;
  /// Shots fired since the level started.
  int32_t shots_fired() const { return shots_fired_; }

  /// Fires the weapon in hand now if it can (rounds in the magazine, not reloading, not faster
  /// than its rate). Returns true if a shot went off.
  bool fire();
  /// Starts a reload if the magazine is not full and there are reserve rounds.
  bool reload();
  /// Runs the availability rule and takes the first weapon in hand (done when it first runs).
  void setup_weapon_list();

  static void reflect(Reflect<FpsWeapons>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;
  void on_disabled() override;

 private:
  void shoot_ray(FpsWeapon& w, glm::vec3 origin, glm::vec3 direction);
  void launch_arrow(FpsWeapon& w, glm::vec3 origin, glm::vec3 direction);
  void finish_reload();
  void play_effect(const AudioClipRef& clip);
  void select_method(int32_t position) { select(position); }
  void reload_method() { reload(); }

  int32_t current_ = -1;
  int32_t first_ = -1;
  bool set_up_ = false;
  bool zoomed_ = false;
  float cooldown_ = 0.0f;    ///< Seconds until the next shot may go.
  float reload_left_ = 0.0f;
  int32_t shots_fired_ = 0;
  float reported_fov_ = -1.0f;  ///< The field of view last handed to the game; -1: none yet (the normal one).
};

/// An arrow in flight. Made by FpsWeapons; moves under gravity and tests the segment it covers
/// each frame, so a fast arrow cannot pass through a thin hit zone between two frames.
class FpsArrow : public Component {
 public:
  glm::vec3 velocity{0.0f};   ///< m/s.
  float damage = 25.0f;       ///< Points dealt to the kit's own targets.
  float gravity = 9.81f;      ///< m/s^2.
  float lifetime = 8.0f;      ///< Seconds before an arrow that hit nothing goes. [Limit: > 0]
  uint32_t layers = 0xFFFFFFFFu;
  ObjectRef shooter;          ///< Root of the shooter, never hit by its own arrow.
  std::string weapon;         ///< Name of the weapon that shot it, for the trace.

  static void reflect(Reflect<FpsArrow>& r);

 protected:
  void on_frame() override;

 private:
  float age_ = 0.0f;
};

namespace fps_detail {
/// Serves a hit on `object`: the kit's own targets first, then the game's character hook.
void serve_hit(SceneObject& object, float damage, const std::string& weapon, glm::vec3 point);
}  // namespace fps_detail

}  // namespace hf

HF_ENUM_NAMES(hf::FpsWeapon::Kind, {"ray", 0}, {"arrow", 1});
