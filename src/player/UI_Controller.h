#pragma once
// The on-foot shooter's on-screen buttons and its little HUD: the health bar with its damage
// splash, the pain-killer (medical kit) count and the ammunition label.
//
// Every button is a one-frame pulse: a press writes the kit's flags, and once per frame, after
// the kit has read its input, the flags of every button still held are cleared again, so one
// tap is one shot however long the finger stays. A pulse is only cleared once the kit has read
// the input since the press, so a press that lands after the kit's read of a frame (or while
// the kit's player is not yet running) still reaches it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace hf {
class FpsPlayer;
}
class InputControl;

class UI_Controller : public hf::Component {
 public:
  /// Buttons in the order of the per-frame clearing pass.
  enum class Button : int32_t { Switch = 0, Pick = 1, Fire = 2, Zoom = 3, Jump = 4, ChangeView = 5 };
  static constexpr int kButtons = 6;

  // ---- state: true while the matching button is up
  bool can_pick = true;
  bool can_Switch = true;
  bool can_Fire = true;
  bool can_Zoom = true;
  bool can_jump = true;
  bool change_Player = true;

  // ---- set by the scene
  hf::ObjectRef ref_painObj;                      ///< Optional damage splash.
  hf::ObjectRef ref_pickUP_btn;                   ///< The pick-up button.
  hf::Ref<hf::FpsPlayer> ref_FPSPlayer_component; ///< Healed by pain-killers; hurt by the test key.
  hf::Ref<hf::ui::Text> ref_bullets;              ///< "left/total".
  hf::Ref<hf::ui::Text> ref_painKiller;           ///< Medical kits owned.
  hf::Ref<hf::ui::Image> ref_Health;              ///< Health bar fill. [Limit: 0..1]
  float default_heal_value = 25.0f;               ///< Hit points one pain-killer restores. [Limit: >= 0]
  /// Developer keys: D hurts the player by 10, F lets go of fire. Off in play, since D walks
  /// right and F leaves the vehicle.
  bool test_keys = false;

  // ---- button handlers, bound to the buttons' press and release
  void weapon_Fire_Down();
  void weapon_Fire_UP();
  void weapon_Zoom_Down();
  void weapon_Zoom_UP();
  void Jump_Pressed();
  void Jump_UP();
  void switch_Player_Down();
  void switch_Player_UP();
  void invenotry_Pick_Down();
  void invenotry_Pick_Up();
  void weapon_Switch_Down();
  void weapon_Switch_UP();
  /// Pain-killer: one medical kit heals while the bar is not full.
  void consume_Health();

  /// "Pause", "Resume" or "Restart", carried out 0.1 s of real time after the click.
  void ButtonClicked(std::string name);
  hf::Routine butttonClick(std::string name);

  /// A hit of `damge` hit points on the kit's player (the bar moves by damge / 100).
  void damage_HealthBAR(float damge);
  void DeActive_Damage_Splash();
  void reset_HealthBAR();
  void update_Health();
  /// The ammunition label: "bullets_Left/total_Ammos".
  void ref_remaimaningBullets(float total_Ammos, float bullets_Left);
  /// Shows the pick-up button while the kit's use reticle rests on a usable item.
  void show_pick_up(bool usable);

  /// Press or release a button by kind (the desktop controls use these where no on-screen
  /// button stands for it).
  void press(Button b);
  void release(Button b);
  /// The handler a button's press calls ("weapon_Fire_Down" for Fire, ...).
  static std::string_view press_handler(Button b);

  /// The clearing pass (runs after the kit each frame; public for tests that drive it).
  void clear_pulses();

  static void reflect(hf::Reflect<UI_Controller>& r);

 protected:
  void on_first_run() override;
  void on_late_frame() override;

 private:
  InputControl* input() const;
  void stamp(Button b);
  bool seen(Button b) const;
  void act(const std::string& name);

  std::array<uint64_t, kButtons> pressed_at_{};
};

namespace player_links {
/// The on-screen buttons registered in Game_Controls, or null. Declared with the buttons rather
/// than with the other links, which the buttons themselves use.
UI_Controller* ui_controller();
}  // namespace player_links
