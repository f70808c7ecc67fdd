/*
 * Connects the on-screen buttons, health bar, labels and panel buttons to the kit's input state
 * and the saved preferences. A button's down handler writes input flags, marks the button as down
 * and stamps it; the late frame step then clears those flags once InputControl has stamped a newer
 * read, and the up handler clears them at once. Health changes go to the bar and, for healing, to
 * the kit's player as well. Panel clicks run through a short real-time wait before they change the
 * time scale or reload the scene.
 */
#include "player/UI_Controller.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/Game_Controls.h"
#include "core/pref_keys.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/prefs/prefs.h"
#include "play/player_health.h"
#include "player/InputControl.h"
#include "player/player_links.h"

namespace {
// The splash of a hit stays up this long (game time) after the hit that showed it.
constexpr float kSplashSeconds = 2.0f;
// Panel buttons act a moment after the click so its sound and press tint are seen; measured in
// real time so "Resume" also completes while the game stands still.
constexpr float kButtonDelaySeconds = 0.1f;
// One switch-weapon tap moves the kit's weapon wheel by this much: any positive value selects
// the next weapon.
constexpr float kWheelStep = 0.1f;
// The developer's test key hurts by this many hit points.
constexpr float kTestDamage = 10.0f;
}  // namespace

// Methods are registered under string names that other code relies on: press_handler returns some
// of them and damage_HealthBAR invokes DeActive_Damage_Splash by name. A rename has to change
// these strings together.
void UI_Controller::reflect(hf::Reflect<UI_Controller>& r) {
  r.field("ref_painObj", &UI_Controller::ref_painObj)
      .field("ref_pickUP_btn", &UI_Controller::ref_pickUP_btn)
      .field("ref_FPSPlayer_component", &UI_Controller::ref_FPSPlayer_component)
      .field("ref_bullets", &UI_Controller::ref_bullets)
      .field("ref_painKiller", &UI_Controller::ref_painKiller)
      .field("ref_Health", &UI_Controller::ref_Health)
      .field("default_heal_value", &UI_Controller::default_heal_value)
      .field("test_keys", &UI_Controller::test_keys)
      .method("weapon_Fire_Down", &UI_Controller::weapon_Fire_Down)
      .method("weapon_Fire_UP", &UI_Controller::weapon_Fire_UP)
      .method("weapon_Zoom_Down", &UI_Controller::weapon_Zoom_Down)
      .method("weapon_Zoom_UP", &UI_Controller::weapon_Zoom_UP)
      .method("Jump_Pressed", &UI_Controller::Jump_Pressed)
      .method("Jump_UP", &UI_Controller::Jump_UP)
      .method("switch_Player_Down", &UI_Controller::switch_Player_Down)
      .method("switch_Player_UP", &UI_Controller::switch_Player_UP)
      .method("invenotry_Pick_Down", &UI_Controller::invenotry_Pick_Down)
      .method("invenotry_Pick_Up", &UI_Controller::invenotry_Pick_Up)
      .method("weapon_Switch_Down", &UI_Controller::weapon_Switch_Down)
      .method("weapon_Switch_UP", &UI_Controller::weapon_Switch_UP)
      .method("consume_Health", &UI_Controller::consume_Health)
      .method("ButtonClicked", &UI_Controller::ButtonClicked)
      .method("damage_HealthBAR", &UI_Controller::damage_HealthBAR)
      .method("DeActive_Damage_Splash", &UI_Controller::DeActive_Damage_Splash)
      .method("reset_HealthBAR", &UI_Controller::reset_HealthBAR)
      .method("update_Health", &UI_Controller::update_Health);
}

void UI_Controller::on_first_run() {
  if (hf::ui::Image* bar = ref_Health.get()) PlayerHealth::of(*bar).show_green();
  update_Health();
  Game_Controls::Instance().ref_UI_Controller = hf::Ref<UI_Controller>(this);
}

// Gives null until on_first_run has registered a controller, so callers need to check the result.
UI_Controller* player_links::ui_controller() { return Game_Controls::Instance().ref_UI_Controller.get(); }

InputControl* UI_Controller::input() const { return player_links::input_control(); }

// Draws from the counter that InputControl also advances at the end of each read, which makes the
// two values comparable in seen.
void UI_Controller::stamp(Button b) { pressed_at_[static_cast<size_t>(b)] = InputControl::stamp(); }

// A press stamped 7 followed by a read stamped 8 has been seen; a press stamped 9 after that read
// has not, and its flags must survive until the next one. With no input state there is nothing to
// wait for, so the answer is true.
bool UI_Controller::seen(Button b) const {
  const InputControl* in = input();
  return in == nullptr || in->last_read() > pressed_at_[static_cast<size_t>(b)];
}

// ---- buttons

void UI_Controller::weapon_Switch_Down() {
  if (hf::FpsPlayer* p = player_links::kit_player()) p->show_crosshair(true);
  if (InputControl* in = input()) in->mouseWheel = kWheelStep;
  // The can_ flags and change_Player are false while their button is down. clear_pulses looks only
  // at buttons in that state.
  can_Switch = false;
  stamp(Button::Switch);
}

void UI_Controller::weapon_Switch_UP() {
  if (InputControl* in = input()) in->mouseWheel = 0.0f;
  can_Switch = true;
}

void UI_Controller::invenotry_Pick_Down() {
  if (InputControl* in = input()) in->useHold = true;
  can_pick = false;
  stamp(Button::Pick);
}

void UI_Controller::invenotry_Pick_Up() {
  can_pick = true;
  if (InputControl* in = input()) in->useHold = false;
}

void UI_Controller::weapon_Fire_Down() {
  if (InputControl* in = input()) in->fireHold = in->firePress = true;
  can_Fire = false;
  stamp(Button::Fire);
}

void UI_Controller::weapon_Fire_UP() {
  can_Fire = true;
  if (InputControl* in = input()) in->fireHold = in->firePress = false;
}

void UI_Controller::weapon_Zoom_Down() {
  // The crosshair is not toggled here: the aiming mark follows the kit's zoom itself, so a
  // reload or a weapon switch that ends the zoom cannot leave the crosshair hidden.
  if (InputControl* in = input()) in->zoomHold = in->zoomPress = true;
  can_Zoom = false;
  stamp(Button::Zoom);
}

void UI_Controller::weapon_Zoom_UP() {
  can_Zoom = true;
  if (InputControl* in = input()) in->zoomHold = in->zoomPress = false;
}

void UI_Controller::Jump_Pressed() {
  if (InputControl* in = input()) in->jumpHold = in->jumpPress = true;
  can_jump = false;
  stamp(Button::Jump);
}

void UI_Controller::Jump_UP() {
  can_jump = true;
  if (InputControl* in = input()) in->jumpHold = in->jumpPress = false;
}

void UI_Controller::switch_Player_Down() {
  if (InputControl* in = input()) in->toggleCameraDown = true;
  change_Player = false;
  stamp(Button::ChangeView);
}

void UI_Controller::switch_Player_UP() {
  change_Player = true;
  if (InputControl* in = input()) in->toggleCameraDown = false;
}

// Goes through the same handlers as a tap, so the flags and stamps come out identical. Every press
// needs a matching release to set the button's flag back to true.
void UI_Controller::press(Button b) {
  switch (b) {
    case Button::Switch: weapon_Switch_Down(); break;
    case Button::Pick: invenotry_Pick_Down(); break;
    case Button::Fire: weapon_Fire_Down(); break;
    case Button::Zoom: weapon_Zoom_Down(); break;
    case Button::Jump: Jump_Pressed(); break;
    case Button::ChangeView: switch_Player_Down(); break;
  }
}

// Each name must match both the string registered in reflect and the handler press calls for the
// same button.
std::string_view UI_Controller::press_handler(Button b) {
  switch (b) {
    case Button::Switch: return "weapon_Switch_Down";
    case Button::Pick: return "invenotry_Pick_Down";
    case Button::Fire: return "weapon_Fire_Down";
    case Button::Zoom: return "weapon_Zoom_Down";
    case Button::Jump: return "Jump_Pressed";
    case Button::ChangeView: return "switch_Player_Down";
  }
  // Reached only by a value outside the listed buttons; the caller then gets an empty name.
  return {};
}

void UI_Controller::release(Button b) {
  switch (b) {
    case Button::Switch: weapon_Switch_UP(); break;
    case Button::Pick: invenotry_Pick_Up(); break;
    case Button::Fire: weapon_Fire_UP(); break;
    case Button::Zoom: weapon_Zoom_UP(); break;
    case Button::Jump: Jump_UP(); break;
    case Button::ChangeView: switch_Player_UP(); break;
  }
}

void UI_Controller::on_late_frame() {
  if (test_keys) {
    if (hf::Input* keys = hf::services().input) {
      if (keys->key_down("D"))
        if (hf::FpsPlayer* p = ref_FPSPlayer_component.get()) p->apply_damage(kTestDamage);
      if (keys->key_down("F")) weapon_Fire_UP();
    }
  }
  // Done in the late step so that a press can be read first. A press that arrives after the
  // frame's read is kept by the stamp test and cleared a frame later.
  clear_pulses();
}

void UI_Controller::clear_pulses() {
  InputControl* in = input();
  if (in == nullptr) return;
  // The down state itself is left alone, so for a button kept down this clearing repeats each late
  // frame until the up handler runs.
  if (!can_Switch && seen(Button::Switch)) in->mouseWheel = 0.0f;
  if (!can_pick && seen(Button::Pick)) {
    in->useHold = false;
    // The pick-up button hides once its use has been read, not at the tap; show_pick_up can bring
    // it back.
    player_links::show(ref_pickUP_btn, false);
  }
  if (!can_Fire && seen(Button::Fire)) in->fireHold = in->firePress = false;
  if (!can_Zoom && seen(Button::Zoom)) in->zoomHold = in->zoomPress = false;
  if (!can_jump && seen(Button::Jump)) in->jumpHold = in->jumpPress = false;
  if (!change_Player && seen(Button::ChangeView)) in->toggleCameraDown = false;
}

void UI_Controller::show_pick_up(bool usable) { player_links::show(ref_pickUP_btn, usable); }

// ---- health bar

void UI_Controller::damage_HealthBAR(float damge) {
  player_links::show(ref_painObj, true);
  // Only the bar is lowered here; the kit's player is not touched, so a caller must apply the real
  // damage separately.
  if (hf::ui::Image* bar = ref_Health.get()) PlayerHealth::of(*bar).hurt(damge);
  // A burst of hits is not reset: the splash goes 2 s after the first hit of the burst.
  invoke("DeActive_Damage_Splash", kSplashSeconds);
}

void UI_Controller::DeActive_Damage_Splash() { player_links::show(ref_painObj, false); }

// The bar and the kit's player keep separate health, so both are healed by the same amount to stay
// in step.
void UI_Controller::reset_HealthBAR() {
  if (hf::ui::Image* bar = ref_Health.get()) PlayerHealth::of(*bar).heal(default_heal_value);
  if (hf::FpsPlayer* p = ref_FPSPlayer_component.get()) p->heal(default_heal_value);
}

void UI_Controller::consume_Health() {
  const int32_t kits = GamePrefs().get_int(pref_keys::Madikit, pref_keys::MadikitInGameDefault);
  hf::ui::Image* bar = ref_Health.get();
  // Checked before anything is spent, so a missing bar costs no kit.
  if (bar == nullptr) {
    spdlog::warn("{}: pain-killer pressed but ref_Health is not set; nothing used", object().path());
    return;
  }
  const PlayerHealth& health = PlayerHealth::of(*bar);
  // A kit is used only when one is left and the bar is below full. Written as a negated
  // comparison, the test also refuses a NaN fill.
  if (kits <= 0 || !(health.fill() < 1.0f)) return;
  reset_HealthBAR();
  // Stored before update_Health, because the label reads the count back from the preferences. With
  // 3 kits and a fill of 0.4, the bar is healed, 2 is saved and the label shows 2.
  GamePrefs().set_int(pref_keys::Madikit, kits - 1);
  update_Health();
  HF_TRACE("pain_killer", {{"kits_left", kits - 1}, {"fill", health.fill()}});
}

void UI_Controller::update_Health() {
  if (hf::ui::Text* label = ref_painKiller.get())
    label->set_text(std::to_string(GamePrefs().get_int(pref_keys::Madikit, pref_keys::MadikitInGameDefault)));
}

void UI_Controller::ref_remaimaningBullets(float total_Ammos, float bullets_Left) {
  // The text puts the bullets left before the total, the reverse of the parameter order.
  if (hf::ui::Text* label = ref_bullets.get()) label->set_text(fmt::format("{}/{}", bullets_Left, total_Ammos));
}

// ---- delayed panel buttons

void UI_Controller::ButtonClicked(std::string name) {
  player_links::button_sound();
  start_routine(butttonClick(std::move(name)));
}

// The name is taken by value so that it lives in the routine across the wait; a reference to the
// caller's string could be dead by then.
hf::Routine UI_Controller::butttonClick(std::string name) {
  co_await hf::wait_realtime(kButtonDelaySeconds);
  act(name);
}

// Names other than these three do nothing here, though ButtonClicked has already played the sound.
void UI_Controller::act(const std::string& name) {
  if (name == "Pause") {
    // InputControl watches this scale too: when it rises above 0 again, the look sensitivity is
    // read afresh.
    engine().set_time_scale(0.0f);
  } else if (name == "Resume") {
    engine().set_time_scale(1.0f);
  } else if (name == "Restart") {
    // A restart chosen while paused would otherwise leave the scale at 0, so it is set back before
    // the load.
    engine().set_time_scale(1.0f);
    engine().load_scene(engine().active_scene());
  }
}
