#pragma once
// The level's HUD and referee: the countdown, the health bar, the medical-kit count, the
// ammunition text and the crosshair; it decides that a level is lost (time out, health gone,
// the fail cut-scene) or won (told by the level controller), shows the pause, complete and
// failed panels and carries out the panel buttons. Whichever of won or lost comes first sets
// the status to Complete, and the other is ignored from then on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class AimMark;
class LevelBanner;

class PlayerHealth;

class UIController : public hf::Component {
 public:
  /// Status of the level. Running is part of the vocabulary but nothing sets it.
  enum class GameStatus : int32_t { None = 0, Running = 1, Complete = 2 };

  /// Entries of ref_gameStatusPanel.
  static constexpr int32_t kPausePanel = 0;
  static constexpr int32_t kCompletePanel = 1;
  static constexpr int32_t kFailedPanel = 2;

  // ---- set by the scene
  hf::ObjectRef ChangeModeButton;               ///< Carries a Button; greyed out for 2 s after a weapon change.
  float oxygen_Value = 0.0f;                    ///< Seconds left in the level; written by the level controller.
  hf::Ref<hf::ui::Text> Remaining_Time;         ///< Whole seconds left.
  hf::Ref<hf::ui::Image> ref_crossHair;         ///< Crosshair; shown while the image component is enabled.
  hf::ObjectRef ref_skip;                       ///< The in-game Skip button.
  hf::ObjectRef ref_LoadingScreen;              ///< Shown by Home and Next; carries the scene change.
  std::vector<hf::ObjectRef> ref_gameStatusPanel;  ///< Pause, complete, failed (kPausePanel..kFailedPanel).
  std::vector<hf::ObjectRef> ref_objs_To_Hide;  ///< HUD objects hidden while the fail cut-scene plays.
  hf::ObjectRef ref_painObj;                    ///< Optional pain overlay shown on damage.
  hf::Ref<hf::ui::Text> ref_ammos_Info;         ///< "left/total".
  hf::Ref<hf::ui::Image> ref_HealthBar;         ///< The player's health as a fill. [Limit: 0..1]
  hf::Ref<hf::ui::Text> ref_availble_HealthTEXT;  ///< Medical kits owned.
  std::vector<hf::ObjectRef> ref_basicUI;       ///< The basic HUD elements set_UIStatus switches.
  hf::ObjectRef ref_damgaeFader;                ///< Optional damage flash (an Image_Fader), shown on every hit.
  hf::Ref<AimMark> ref_aimMark;                 ///< Optional: the crosshair or scope, which follows the kit's zoom.
  hf::Ref<LevelBanner> ref_banner;              ///< Optional: the goal at the start, the word that the level is won.
  hf::Ref<hf::ui::Text> ref_failReason;         ///< Optional: why the level was lost, on the failed panel.

  // ---- state
  bool can_Jump = false;            ///< True for 0.1 s after a jump press.
  bool canFire = false;             ///< The fire button is held.
  hf::ObjectRef ref_playerWeapon;   ///< The shooter kit's weapon list, from the level controller.
  hf::ObjectRef ref_FPSPlayer;      ///< The shooter kit's player, from the level controller.
  int32_t weaponIndex = 0;          ///< Weapon changes since the level started. [Limit: >= 0]
  bool can_Click = true;            ///< A jump may be pressed.
  GameStatus ref_gameStatus = GameStatus::None;

  void update_Health();
  /// A hit of `damge` percent of full health.
  void damage_HealthBAR(float damge);
  void DeActive_Damage_Splash();
  void reset_HealthBAR();
  /// The time bonus: +15 s a second later, while a medical kit is owned and health is not full.
  void consume_Health();
  void AddingTimeEffect();
  void set_Ammos_Status(int32_t bullet_Left, int32_t total_Ammos);
  void firePressed() { canFire = true; }
  void fireReleased() { canFire = false; }
  void weaponChange();
  void VisibleChangeModeButton();
  /// The crosshair follows the zoom: with an aim mark it shows the mark the kit's zoom calls
  /// for (so a reload or a switch that ends the zoom cannot leave it wrong); without one it
  /// toggles the crosshair.
  void zoom();
  void jump();
  void jump_back() { can_Jump = false; }
  void reset_jumpTime() { can_Click = true; }
  void set_UIStatus(bool UI_Status);
  void disableObjectsForGameFail_VIDEO();
  void set_Basic_Refrences();
  void play_whistle();

  /// The won path: the voice-over 2 s later and the complete panel 7 s later.
  void GameCompleted();
  void GameCompleteVoiceOver();
  void GameComplete();
  /// The lost path: the failed panel 0.24 s later.
  void GameFailed() { fail_level("called"); }
  /// GameFailed with the reason named in the trace and on the failed panel ("time", "health",
  /// "cut-scene", "called"). Health gone plays the fail cut-scene first when the scene has one;
  /// its end ("cut-scene") then brings the failed panel.
  void fail_level(std::string_view reason);
  void GameFail();
  /// Why the level was lost, empty while it is not.
  const std::string& fail_reason() const { return fail_reason_; }
  /// The text key the failed panel gives for a reason.
  static std::string_view fail_reason_key(std::string_view reason);

  /// A panel button: the click at once, the action 0.1 s of real time later.
  void ButtonClicked(std::string name);
  hf::Routine butttonClick(std::string name);
  void Deactive_Pause_Dialouge();
  void ResetTime();
  void Time_Scale();
  void restrat();

  float health() const;  ///< Fill of the health bar, 1 without one. [Limit: 0..1]
  static void reflect(hf::Reflect<UIController>& r);

 protected:
  void on_created() override;
  void on_first_run() override;
  void on_frame() override;

 private:
  void countdown();
  void escape_key();
  /// The player left the game (another window, minimised, the phone's home key): the level
  /// waits for them behind the pause panel.
  void pause_on_focus_loss();
  /// Time stops now and the pause panel shows, while the level is being played and the panel
  /// is not up yet. True when it paused.
  bool pause_at_once();
  void act(const std::string& name);
  void show_panel(int32_t index, bool show);
  bool panel_active(int32_t index) const;
  /// The health the bar shows; null without a bar.
  PlayerHealth* player_health() const;
  const char* health_colour() const;
  void go_home();

  int32_t shown_seconds_ = -1;  ///< Whole seconds last written to Remaining_Time.
  std::string fail_reason_;
  bool awaiting_fail_scene_ = false;  ///< Lost by health; the failed panel waits for the fall.
};

HF_ENUM_NAMES(UIController::GameStatus, {"None", 0}, {"Running", 1}, {"Complete", 2});
