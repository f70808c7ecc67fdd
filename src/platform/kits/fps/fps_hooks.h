#pragma once
// The places where the shooter kit hands over to the game that uses it. The kit knows nothing
// of the game's hub or HUD; the game fills these in once at start-up and the kit calls each one
// only when it is set, so a scene without the game (kit tests, a model viewer) just runs.

#include <functional>

namespace hf {

class FpsPlayer;
class SceneObject;

struct FpsHooks {
  /// The player has first run in a scene (the game registers it).
  std::function<void(FpsPlayer& player)> player_first_run;
  /// The player lost `damage` hit points (only effective damage: never while invulnerable).
  std::function<void(float damage)> damage;
  /// Every frame, for the weapon in hand: reserve rounds and rounds in the magazine.
  std::function<void(float total_ammo, float bullets_left)> ammo;
  /// Every frame: whether the use reticle rests on something the player can pick up or use.
  std::function<void(bool usable)> use_reticle;
  /// A shot or an arrow hit a collider on the character layer; `object` carries that collider.
  /// Called after the kit's own damage components on the object were served.
  std::function<void(SceneObject& object)> character_hit;
  /// While the weapon list is set up: does the player have weapon `position` (0-based)?
  /// `kit_setting` is what the scene gave that weapon.
  std::function<bool(int position, bool kit_setting)> weapon_available;
  /// While the weapon list is set up: the position taken in hand first.
  std::function<int()> first_weapon;
  /// The view should now have this vertical field of view, degrees (zoom in or out, or a
  /// weapon change while zoomed). `player` is whose view it is.
  std::function<void(FpsPlayer& player, float fov_degrees)> field_of_view;
  /// Whether the player's settings let sound effects (shots, reloads) play; unset: they do.
  std::function<bool()> effects_on;
};

/// The one set of hooks of the process.
FpsHooks& fps_hooks();

}  // namespace hf
