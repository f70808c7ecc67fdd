#pragma once
// The weapon the on-foot player sees in hand. It sits on the view model (the "Gun" under the
// first-person camera, with a MeshRenderer) and follows the shooter kit's weapon in hand: the
// model changes with the weapon, and is hidden while nothing is in hand, while the weapons are
// put away (driving, flying) and while the player looks through a scope. Each shot kicks the
// model back and up for a moment and, for firearms, shows the muzzle flash at the model's
// "muzzle" marker for 50 ms; bows and crossbows loose an arrow without a flash. A weapon
// taken in hand has its rounds shown on the HUD in the same frame.
//
// It learns of shots from the kit's shot counter after the frame's shooting is done (late
// frame), so the flash is drawn in the very frame the shot went off.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"

namespace hf {
class FpsWeapons;
struct FpsWeapon;
}

class Weapon_View_Handler : public hf::Component {
 public:
  /// How one weapon of the kit's list is shown in hand.
  struct Weapon_Look {
    std::string_view weapon;  ///< Name in the kit's weapon list.
    std::string_view model;   ///< Art model shown for it.
    glm::vec3 hold_offset;    ///< From the scene's rest place of the view model, m in the camera's space.
    float hold_scale;         ///< Times the scene's scale of the view model. [Limit: > 0]
    float hold_roll;          ///< Cant about the barrel, degrees; + tips the top towards the view's centre.
    float kick_back;          ///< How far a shot pushes the model back, m. [Limit: >= 0]
    float kick_pitch;         ///< How far a shot tips the muzzle up, degrees. [Limit: >= 0]
  };

  /// How long the flash stays after a shot, s: three frames at 60 fps, long enough to be seen,
  /// short enough that an automatic's flashes stay separate.
  static constexpr float kFlashSeconds = 0.05f;
  /// Time for the kick to fall to a third, s: back at rest well before the next rifle shot.
  static constexpr float kRecoverSeconds = 0.07f;

  // ---- set by the scene
  hf::Ref<hf::FpsWeapons> ref_weapons;  ///< The shooter kit's weapons this view follows.
  hf::ObjectRef ref_Flash;              ///< The muzzle flash (a child of this object), hidden between shots.

  /// The look of weapon `name`, or nothing for a name the game has no look for.
  static std::optional<Weapon_Look> look_of(std::string_view name);

  /// Name of the weapon shown in hand, or empty while none is.
  const std::string& shown_weapon() const { return shown_weapon_; }
  bool model_shown() const;
  bool flash_shown() const;
  /// Recoil left, 1 just after a shot down to 0 at rest.
  float kick() const { return kick_; }

  static void reflect(hf::Reflect<Weapon_View_Handler>& r);

 protected:
  void on_created() override;
  void on_enabled() override;
  void on_late_frame() override;

 private:
  void put_away();
  void take_in_hand(const hf::FpsWeapon& weapon);
  void show_flash(bool shown);
  void place_model();

  std::string scene_model_;      ///< The model the scene gave the view (shown for unknown weapons).
  glm::vec3 rest_position_{0.0f};
  glm::quat rest_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 rest_scale_{1.0f};
  std::string shown_weapon_;
  Weapon_Look look_{};
  int32_t seen_shots_ = -1;       ///< The kit's shot counter when last looked at; -1 before the first look.
  double flash_since_ = 0.0;      ///< Scaled time of the shot whose flash shows.
  float kick_ = 0.0f;
  std::string warned_weapon_;     ///< Last unknown weapon name logged, so each is logged once in a row.
};
