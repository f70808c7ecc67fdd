/*
 * Runs the HUD of a level: the countdown, the health display, the jump and weapon buttons,
 * pausing, and the panels that end the level. Each frame it counts the time down, then looks at
 * the back key and the window focus. A win enters through GameCompleted and a loss through
 * fail_level; whichever comes first sets ref_gameStatus, and that shared status turns away the
 * other outcome and any new pause. Later steps are scheduled by method name, so panels follow the
 * outcome after a delay. Buttons go through ButtonClicked, a short real-time wait and then act.
 */
#include "play/UIController.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/selectable.h"
#include "localisation/Text_Handler.h"
#include "play/back_key.h"
#include "play/Dialouge_Anims.h"
#include "play/Scene_Controller.h"
#include "play/shooter_kit_messages.h"
#include "play/Sound_Controller.h"
#include "play/Tutorial_Act.h"
#include "play/aim_mark.h"
#include "play/level_banner.h"
#include "play/player_health.h"

namespace {
// The failed panel follows the losing moment closely, but not in the same frame, so the hit or
// the last second that lost the level is still seen.
constexpr float kFailPanelDelay = 0.24f;
// The complete voice-over first, then the panel once the voice-over had time to play.
constexpr float kVoiceOverDelay = 2.0f;
// Counted from the win, not from the start of the voice-over, so the voice has 7 - 2 = 5 seconds
// before the panel comes up.
constexpr float kCompletePanelDelay = 7.0f;
// Pause lets the game run on behind the sliding-in panel for a second before time stops.
constexpr float kPauseStopDelay = 1.0f;
// The pause panel's slide-out animation takes this long at the dialog animator's speed.
constexpr float kPauseHideDelay = 0.5f;
// The click must be heard before the action; a real-time wait, so buttons act while paused.
constexpr float kButtonActDelay = 0.1f;
constexpr float kPainShowSeconds = 2.0f;
constexpr float kModeButtonLockSeconds = 2.0f;
// The press lasts 0.1 s but the button stays locked for the full second, both counted from the
// same press.
constexpr float kJumpPressSeconds = 0.1f;
constexpr float kJumpRepeatSeconds = 1.0f;
constexpr float kBonusDelaySeconds = 1.0f;
// Added to the countdown and also shown in the pop-up as a whole number, so a fraction here would
// be added but not displayed.
constexpr float kBonusSeconds = 15.0f;
// A full heal through the kit, in its health points.
constexpr float kFullHeal = 100.0f;

// Used for log and trace text only; a new panel constant needs a case here or it is reported as
// unknown.
const char* panel_name(int32_t index) {
  switch (index) {
    case UIController::kPausePanel: return "pause";
    case UIController::kCompletePanel: return "complete";
    case UIController::kFailedPanel: return "failed";
    default: return "unknown";
  }
}

// Null while no sound manager is registered, so callers test the result and go on without sound.
Sound_Controller* sound() { return Game_Controller::Instance().ref_soundController.get(); }

// An unset or destroyed reference is skipped, so the scene may leave out objects that are switched
// through here.
void set_active(const hf::ObjectRef& ref, bool active) {
  if (hf::SceneObject* o = ref.get()) o->set_active(active);
}
}  // namespace

// The invoke calls below name their targets by the strings registered here. Renaming such a method
// means changing both places, and the compiler does not notice a mismatch.
void UIController::reflect(hf::Reflect<UIController>& r) {
  r.field("ChangeModeButton", &UIController::ChangeModeButton)
      .field("oxygen_Value", &UIController::oxygen_Value)
      .field("Remaining_Time", &UIController::Remaining_Time)
      .field("ref_crossHair", &UIController::ref_crossHair)
      .field("ref_skip", &UIController::ref_skip)
      .field("ref_LoadingScreen", &UIController::ref_LoadingScreen)
      .field("ref_gameStatusPanel", &UIController::ref_gameStatusPanel)
      .field("ref_objs_To_Hide", &UIController::ref_objs_To_Hide)
      .field("ref_painObj", &UIController::ref_painObj)
      .field("ref_ammos_Info", &UIController::ref_ammos_Info)
      .field("ref_HealthBar", &UIController::ref_HealthBar)
      .field("ref_availble_HealthTEXT", &UIController::ref_availble_HealthTEXT)
      .field("ref_basicUI", &UIController::ref_basicUI)
      .field("ref_damgaeFader", &UIController::ref_damgaeFader)
      .field("ref_aimMark", &UIController::ref_aimMark)
      .field("ref_banner", &UIController::ref_banner)
      .field("ref_failReason", &UIController::ref_failReason)
      .field("can_Click", &UIController::can_Click)
      .field("ref_gameStatus", &UIController::ref_gameStatus)
      .method("update_Health", &UIController::update_Health)
      .method("damage_HealthBAR", &UIController::damage_HealthBAR)
      .method("DeActive_Damage_Splash", &UIController::DeActive_Damage_Splash)
      .method("reset_HealthBAR", &UIController::reset_HealthBAR)
      .method("consume_Health", &UIController::consume_Health)
      .method("AddingTimeEffect", &UIController::AddingTimeEffect)
      .method("firePressed", &UIController::firePressed)
      .method("fireReleased", &UIController::fireReleased)
      .method("weaponChange", &UIController::weaponChange)
      .method("VisibleChangeModeButton", &UIController::VisibleChangeModeButton)
      .method("zoom", &UIController::zoom)
      .method("jump", &UIController::jump)
      .method("jump_back", &UIController::jump_back)
      .method("reset_jumpTime", &UIController::reset_jumpTime)
      .method("set_UIStatus", &UIController::set_UIStatus)
      .method("disableObjectsForGameFail_VIDEO", &UIController::disableObjectsForGameFail_VIDEO)
      .method("set_Basic_Refrences", &UIController::set_Basic_Refrences)
      .method("play_whistle", &UIController::play_whistle)
      .method("GameCompleted", &UIController::GameCompleted)
      .method("GameCompleteVoiceOver", &UIController::GameCompleteVoiceOver)
      .method("GameComplete", &UIController::GameComplete)
      .method("GameFailed", &UIController::GameFailed)
      .method("GameFail", &UIController::GameFail)
      .method("ButtonClicked", &UIController::ButtonClicked)
      .method("Deactive_Pause_Dialouge", &UIController::Deactive_Pause_Dialouge)
      .method("ResetTime", &UIController::ResetTime)
      .method("Time_Scale", &UIController::Time_Scale)
      .method("restrat", &UIController::restrat);
}

void UIController::on_created() {
  // Levels play without music; the menu starts it again when it next runs.
  if (Sound_Controller* s = sound())
    if (hf::AudioSource* bg = s->ref_AudioSourceBG.get()) bg->stop();
}

void UIController::on_first_run() {
  GamePrefs().set_int(pref_keys::resetstate, 0);
  GamePrefs().set_int(pref_keys::effect, 0);
  // The hub points at this HUD from here on, not yet during on_created, so lookups through it must
  // not come earlier.
  Game_Controller::Instance().ref_UIController = hf::Ref<UIController>(this);
  weaponIndex = 0;
  if (PlayerHealth* health = player_health()) health->show_green();
  update_Health();
}

void UIController::on_frame() {
  // Comes first so that a level lost on time in this frame already has its status set, and neither
  // the key nor a lost focus can open the pause panel over it.
  countdown();
  escape_key();
  pause_on_focus_loss();
}

void UIController::countdown() {
  oxygen_Value -= engine().time().delta;
  // Once the time is used up this calls fail_level on every frame, also after a win; fail_level
  // has to put up with repeated calls, and its status check does that.
  if (oxygen_Value <= 0.0f) {
    fail_level("time");
    return;
  }
  // The fraction is cut off, so 59.9 shows 59 and the last second shows 0 while the level still
  // runs. The text is rewritten only when the whole second changes.
  const int32_t seconds = static_cast<int32_t>(oxygen_Value);
  if (seconds == shown_seconds_) return;
  shown_seconds_ = seconds;
  if (hf::ui::Text* t = Remaining_Time.get()) t->set_text(std::to_string(seconds));
  HF_TRACE("countdown_second", {{"seconds", seconds}});
}

void UIController::escape_key() {
  if (!back_key::held()) return;
  // The key that opened the pause panel closes it again, as the Resume button does; only a new
  // press counts, or the press that paused would resume in the next frame.
  if (panel_active(kPausePanel) && back_key::pressed()) {
    ButtonClicked("Resume");
    return;
  }
  if (Sound_Controller* s = sound()) s->_BtnSound();
  if (pause_at_once()) HF_TRACE("button_acted", {{"button", "Escape"}, {"by", "UIController"}});
}

void UIController::pause_on_focus_loss() {
  const hf::Input* in = hf::services().input;
  if (in == nullptr || !in->focus_lost()) return;
  if (pause_at_once()) HF_TRACE("level_paused", {{"by", "focus lost"}});
}

// Returns true only when this call opened the panel, which lets callers trace a pause once. Time
// stops immediately here, unlike the Pause button, which lets the game run on for a second. A
// level already won or lost is not paused.
bool UIController::pause_at_once() {
  if (ref_gameStatus != GameStatus::None || panel_active(kPausePanel)) return false;
  engine().set_time_scale(0.0f);
  show_panel(kPausePanel, true);
  return true;
}

void UIController::update_Health() {
  // When no kit count is stored yet, the in-game default is shown.
  const int32_t kits = GamePrefs().get_int(pref_keys::Madikit, pref_keys::MadikitInGameDefault);
  if (hf::ui::Text* t = ref_availble_HealthTEXT.get()) t->set_text(std::to_string(kits));
}

// The health is found through the bar image, so without a bar there is none and the callers use
// their own fallback.
PlayerHealth* UIController::player_health() const {
  hf::ui::Image* bar = ref_HealthBar.get();
  return bar != nullptr ? &PlayerHealth::of(*bar) : nullptr;
}

float UIController::health() const {
  const PlayerHealth* health = player_health();
  // Without a bar the health reads as full, so damage alone cannot lose the level.
  return health != nullptr ? health->fill() : 1.0f;
}

const char* UIController::health_colour() const {
  const PlayerHealth* health = player_health();
  return health != nullptr ? health->colour() : "green";
}

void UIController::damage_HealthBAR(float damge) {
  // The hunter cries out at a strike that finds him unhurt; a burst of hits makes one cry.
  const hf::SceneObject* pain = ref_painObj.get();
  // Must be read before the pain object is switched on below, or no hit would ever find the hunter
  // unhurt.
  if (pain == nullptr || !pain->active_self())
    if (Sound_Controller* s = sound()) s->playDeathVoice();
  set_active(ref_painObj, true);
  if (PlayerHealth* health = player_health()) health->hurt(damge);
  set_active(ref_damgaeFader, true);
  const float fill = health();
  HF_TRACE("health_changed", {{"fill", fill}, {"damage", damge}, {"colour", health_colour()}});
  // Further hits at zero health come here again and are turned away by the status check in
  // fail_level.
  if (fill <= 0.0f) fail_level("health");
  invoke("DeActive_Damage_Splash", kPainShowSeconds);
}

// Hiding the pain object also re-arms the cry for the next hit.
void UIController::DeActive_Damage_Splash() { set_active(ref_painObj, false); }

void UIController::reset_HealthBAR() {
  if (PlayerHealth* health = player_health()) health->fill_up();
  // The shooter kit is healed by a separate message besides the HUD's own health. The player
  // reference is copied in set_Basic_Refrences; while it is unset, only the HUD's side is filled.
  if (hf::SceneObject* player = ref_FPSPlayer.get()) player->send_message(shooter_kit_messages::kHeal, kFullHeal);
  HF_TRACE("health_changed", {{"fill", health()}, {"damage", 0.0f}, {"colour", health_colour()}});
}

void UIController::consume_Health() {
  const int32_t kits = GamePrefs().get_int(pref_keys::Madikit, pref_keys::MadikitInGameDefault);
  if (kits <= 0 || health() >= 1.0f) return;
  if (Scene_Controller* level = Game_Controller::Instance().ref_Scene_Controller.get()) {
    if (hf::SceneObject* popup = level->animated_time.get()) {
      popup->set_active(true);
      if (auto* text = popup->get_component<hf::ui::Text>())
        text->set_text(std::to_string(static_cast<int>(kBonusSeconds)));
    }
  }
  invoke("AddingTimeEffect", kBonusDelaySeconds);
}

void UIController::AddingTimeEffect() {
  if (Scene_Controller* level = Game_Controller::Instance().ref_Scene_Controller.get())
    set_active(level->animated_time, false);
  // The text is not touched here; countdown writes the new value on its next run, so about 12
  // seconds left becomes about 27.
  oxygen_Value += kBonusSeconds;
}

void UIController::set_Ammos_Status(int32_t bullet_Left, int32_t total_Ammos) {
  if (hf::ui::Text* t = ref_ammos_Info.get())
    t->set_text(std::to_string(bullet_Left) + "/" + std::to_string(total_Ammos));
}

void UIController::weaponChange() {
  // zoom may have switched the crosshair off, so a weapon change brings it back.
  if (hf::ui::Image* cross = ref_crossHair.get()) cross->set_enabled(true);
  if (hf::SceneObject* o = ChangeModeButton.get())
    if (auto* button = o->get_component<hf::ui::Selectable>()) button->set_interactable(false);
  // The mode button was locked above and is given back by VisibleChangeModeButton after two
  // seconds.
  ++weaponIndex;
  invoke("VisibleChangeModeButton", kModeButtonLockSeconds);
}

void UIController::VisibleChangeModeButton() {
  if (hf::SceneObject* o = ChangeModeButton.get())
    if (auto* button = o->get_component<hf::ui::Selectable>()) button->set_interactable(true);
}

void UIController::zoom() {
  // With an aim mark in the scene, that component is refreshed and the crosshair is left alone.
  // Without one, each call flips the crosshair, so a second call undoes the first.
  if (AimMark* aim = ref_aimMark.get()) {
    aim->refresh();
    return;
  }
  if (hf::ui::Image* cross = ref_crossHair.get()) cross->set_enabled(!cross->enabled());
}

void UIController::jump() {
  // Presses during the lock are dropped, not queued. can_Click is cleared before the timers are
  // set, so one accepted press schedules jump_back and reset_jumpTime once.
  if (!can_Click) return;
  can_Click = false;
  can_Jump = true;
  invoke("jump_back", kJumpPressSeconds);
  invoke("reset_jumpTime", kJumpRepeatSeconds);
}

void UIController::set_UIStatus(bool UI_Status) {
  for (const auto& o : ref_basicUI) set_active(o, UI_Status);
}

// Called as the fall begins. It works on its own list, separate from the one set_UIStatus
// switches, and only ever hides.
void UIController::disableObjectsForGameFail_VIDEO() {
  for (const auto& o : ref_objs_To_Hide) set_active(o, false);
}

// Copies the references as they are now, so the level controller must already be in the hub;
// otherwise both keep their old values.
void UIController::set_Basic_Refrences() {
  if (Scene_Controller* level = Game_Controller::Instance().ref_Scene_Controller.get()) {
    ref_playerWeapon = level->ref_playerWeapon;
    ref_FPSPlayer = level->ref_FPSPlayer;
  }
}

void UIController::play_whistle() {
  if (Sound_Controller* s = sound()) s->play_whistle_fishes();
}

void UIController::GameCompleted() {
  // The status is also set by a loss, so a win reported after the level was lost is ignored, as is
  // a second win.
  if (ref_gameStatus == GameStatus::Complete) return;
  invoke("GameCompleteVoiceOver", kVoiceOverDelay);
  invoke("GameComplete", kCompletePanelDelay);
  ref_gameStatus = GameStatus::Complete;
  if (LevelBanner* banner = ref_banner.get()) banner->show_clear();
  HF_TRACE("level_won", {{"time_left", oxygen_Value}});
}

void UIController::GameCompleteVoiceOver() {
  if (Sound_Controller* s = sound()) s->playGameComplete();
}

// The delayed end of GameCompleted, which only announces the win; this one puts the panel up.
void UIController::GameComplete() {
  if (LevelBanner* banner = ref_banner.get()) banner->hide();
  show_panel(kCompletePanel, true);
}

// Takes each report of a loss and lets one through. A loss by health first plays the fall, if one
// is registered and has not played, and the panel waits for the later "cut-scene" call; other
// losses schedule the panel at once.
void UIController::fail_level(std::string_view reason) {
  if (awaiting_fail_scene_) {
    // Only the end of the fall brings the panel; the countdown keeps calling meanwhile.
    if (reason != "cut-scene") return;
    // With the flag cleared, later calls reach the status check below and stop there, so the panel
    // is scheduled once.
    awaiting_fail_scene_ = false;
    invoke("GameFail", kFailPanelDelay);
    return;
  }
  if (ref_gameStatus == GameStatus::Complete) return;
  // Complete means that the outcome is settled, for a loss as well as a win; it blocks
  // GameCompleted and pausing from here on.
  ref_gameStatus = GameStatus::Complete;
  // The "cut-scene" call returns further up and does not overwrite this, so the panel still gives
  // health as the reason after the fall.
  fail_reason_ = reason;
  HF_TRACE("level_failed", {{"reason", reason}});
  Tutorial_Act* fall = Game_Controller::Instance().ref_gameFailedVideo.get();
  // A fall that has already played would return without starting and never report its end, so the
  // panel would wait for ever. That case takes the direct way below.
  if (reason == "health" && fall != nullptr && !fall->playing()) {
    // Set before the fall starts, so its closing call finds the flag up.
    awaiting_fail_scene_ = true;
    fall->play_fail_cut_scene();
    return;
  }
  invoke("GameFail", kFailPanelDelay);
}

// Reasons other than time and health share the general text key.
std::string_view UIController::fail_reason_key(std::string_view reason) {
  if (reason == "time") return "key_failtime";
  if (reason == "health") return "key_failhealth";
  return "key_faild";
}

void UIController::GameFail() {
  if (hf::ui::Text* why = ref_failReason.get()) show_localised_text(*why, fail_reason_key(fail_reason_));
  show_panel(kFailedPanel, true);
  if (Sound_Controller* s = sound()) s->playGameFailed();
}

void UIController::ButtonClicked(std::string name) { start_routine(butttonClick(std::move(name))); }

// The name is taken by value because the routine is suspended during the wait; a reference could
// outlive the caller's string.
hf::Routine UIController::butttonClick(std::string name) {
  if (Sound_Controller* s = sound()) s->_BtnSound();
  co_await hf::wait_realtime(kButtonActDelay);
  act(name);
}

// Carries out a button by its name. An unknown name, or Pause after the outcome is settled,
// returns before the closing trace, so the trace lists only buttons that acted.
void UIController::act(const std::string& name) {
  Game_Controller& hub = Game_Controller::Instance();
  if (name == "Pause") {
    if (ref_gameStatus != GameStatus::None) return;
    invoke("Time_Scale", kPauseStopDelay);
    show_panel(kPausePanel, true);
  } else if (name == "Resume") {
    ResetTime();
    // A Resume within the second after Pause would otherwise be overtaken by the pending stop,
    // leaving the game frozen with no panel to leave it.
    cancel_invoke("Time_Scale");
    // The panel stays active while its animation runs backwards and is switched off half a second
    // later; hiding it here would cut the animation short.
    if (Dialouge_Anims* dialog = hub.ref_Dialouge_Anim.get()) dialog->play_reverse_Anim();
    invoke("Deactive_Pause_Dialouge", kPauseHideDelay);
  } else if (name == "Home") {
    go_home();
  } else if (name == "Restart") {
    ResetTime();
    restrat();
  } else if (name == "Next") {
    const Scene_Controller* level = hub.ref_Scene_Controller.get();
    // Without a level controller the hub's own total is used. Missing mission data gives 0 levels,
    // which leads to the menu.
    const int32_t levels = level ? level->levels_in_mission() : hub.totalLevels;
    // On level 10 of 10 the way goes home; on level 9 of 10 the number becomes 10 and the scene is
    // loaded again.
    if (hub.selected_Level >= levels) {
      // There is no next level in this mission: the menu offers what was unlocked instead.
      spdlog::info("Next on level {} of {} in mission {}: back to the menu", hub.selected_Level, levels,
                   hub.selected_Mission);
      go_home();
    } else {
      engine().set_time_scale(1.0f);
      set_active(ref_LoadingScreen, true);
      // Raised before the reload, because the freshly loaded scene picks its level by this number.
      ++hub.selected_Level;
      engine().reload_scene();
    }
  } else if (name == "Skip") {
    set_active(ref_skip, false);
    // start_Game ignores a second call, so a repeated Skip does not start the waves twice.
    if (Scene_Controller* level = hub.ref_Scene_Controller.get()) level->start_Game();
    if (LevelBanner* banner = ref_banner.get()) banner->play_started();
  } else {
    return;
  }
  HF_TRACE("button_acted", {{"button", name}, {"by", "UIController"}});
}

void UIController::go_home() {
  engine().set_time_scale(1.0f);
  // A stop still pending from a Pause pressed less than a second ago would otherwise freeze the
  // game behind the loading screen.
  cancel_invoke("Time_Scale");
  if (!ref_LoadingScreen.alive())
    spdlog::error("{} (UIController): no ref_LoadingScreen to carry the way home", object().path());
  set_active(ref_LoadingScreen, true);
}

void UIController::Deactive_Pause_Dialouge() { show_panel(kPausePanel, false); }
void UIController::ResetTime() { engine().set_time_scale(1.0f); }
void UIController::Time_Scale() { engine().set_time_scale(0.0f); }
void UIController::restrat() {
  // A scene started by name outside the build list (a test's, a designer's) has no index to
  // reload by; it is reloaded by its name, which is the same scene.
  const int index = engine().active_scene_index();
  if (index >= 0) engine().load_scene(index);
  else engine().reload_scene();
}

bool UIController::panel_active(int32_t index) const {
  // An index outside the list, an empty entry or a destroyed panel counts as not shown.
  if (index < 0 || index >= static_cast<int32_t>(ref_gameStatusPanel.size())) return false;
  const hf::SceneObject* o = ref_gameStatusPanel[index].get();
  return o != nullptr && o->active_self();
}

void UIController::show_panel(int32_t index, bool show) {
  hf::SceneObject* panel = index >= 0 && index < static_cast<int32_t>(ref_gameStatusPanel.size())
                               ? ref_gameStatusPanel[index].get()
                               : nullptr;
  // A missing panel is logged with its index and name, and the level goes on without it.
  if (panel == nullptr) {
    spdlog::error("{} (UIController): ref_gameStatusPanel[{}] (the {} panel) is not set; it holds {}",
                  object().path(), index, panel_name(index), ref_gameStatusPanel.size());
    return;
  }
  // Read before the change, so showing a panel that is already up leaves no second trace.
  const bool was_shown = panel->active_self();
  panel->set_active(show);
  if (show && !was_shown) HF_TRACE("panel_shown", {{"panel", panel_name(index)}, {"by", "UIController"}});
}
