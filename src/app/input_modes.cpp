#include "app/input_modes.h"

#include <cmath>
#include <string_view>

#include "core/Game_Controller.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/ui/focus.h"
#include "play/UIController.h"
#include "player/desktop_controls.h"

namespace hf::app {

namespace {

struct MoveKey {
  std::string_view key;
  ui::FocusMove move;
};
constexpr MoveKey kMoveKeys[] = {
    {"Gamepad Dpad Up", ui::FocusMove::kUp},     {"Gamepad Dpad Down", ui::FocusMove::kDown},
    {"Gamepad Dpad Left", ui::FocusMove::kLeft}, {"Gamepad Dpad Right", ui::FocusMove::kRight},
    {"Up", ui::FocusMove::kUp},                  {"Down", ui::FocusMove::kDown},
    {"Left", ui::FocusMove::kLeft},              {"Right", ui::FocusMove::kRight},
};
constexpr std::string_view kPressKeys[] = {"Gamepad A", "Return", "Keypad Enter"};
constexpr std::string_view kBackKey = "Gamepad B";
constexpr std::string_view kEscape = "Escape";

/// A level is being played: its HUD runs, time runs, no panel is up and the introduction is
/// over. Then the gamepad and the keys steer the player, not a focus.
bool level_in_play() {
  const UIController* hud = Game_Controller::Instance().ref_UIController.get();
  if (hud == nullptr || hud->engine().time_scale() <= 0.0f) return false;
  for (const ObjectRef& panel : hud->ref_gameStatusPanel)
    if (const SceneObject* p = panel.get(); p != nullptr && p->active_in_hierarchy()) return false;
  const SceneObject* skip = hud->ref_skip.get();
  return skip == nullptr || !skip->active_in_hierarchy();
}

}  // namespace

InputModes::InputModes(Input& input, std::function<bool(bool)> capture) : input_(input), capture_(std::move(capture)) {
  listener_ = input_.add_frame_listener([this](Input& in) { frame(in); });
}

InputModes::~InputModes() {
  input_.remove_frame_listener(listener_);
  if (captured_ && capture_) capture_(false);
  input_.set_pointer_lock(false);
}

void InputModes::set_focused(bool focused) {
  focused_ = focused;
  if (!focused) update_capture(input_);
}

void InputModes::frame(Input& in) {
  update_capture(in);
  if (!level_in_play()) {
    navigate(in);
  } else if (back_held_) {
    in.release_key(kEscape);
    back_held_ = false;
  }
}

void InputModes::update_capture(Input& in) {
  const bool want = focused_ && desktop_controls::shooter_in_play();
  if (want == captured_) return;
  // A window that has only just been shown or focused can refuse the capture for a frame or
  // two (X11 grabs the pointer only once the window is viewable and focused): try again.
  const bool held = !capture_ || capture_(want) || !want;
  if (!held) return;
  captured_ = want;
  in.set_pointer_lock(want);
  HF_TRACE("pointer_captured", {{"captured", want}});
}

void InputModes::navigate(Input& in) {
  for (const MoveKey& m : kMoveKeys)
    if (in.key_down(m.key)) ui::move_focus(m.move);
  for (std::string_view k : kPressKeys) {
    if (in.key_down(k)) ui::press_focused(true);
    if (in.key_up(k)) ui::press_focused(false);
  }
  // B is the back key of a pad; the game knows only Escape (the keyboard's and a phone's).
  if (in.key_down(kBackKey) && !back_held_) {
    in.press_key(kEscape);
    back_held_ = true;
  } else if (back_held_ && !in.key(kBackKey)) {
    in.release_key(kEscape);
    back_held_ = false;
  }
  if (const Engine* e = Engine::current_or_null()) navigate_by_stick(in, e->time().realtime_since_startup);
}

void InputModes::navigate_by_stick(Input& in, double now) {
  const float x = in.gamepad_axis("Joystick Move X");
  const float y = in.gamepad_axis("Joystick Move Y");
  const float travel = std::fmax(std::fabs(x), std::fabs(y));
  if (travel < kFocusStickRelease) {
    stick_step_ = -1;
    return;
  }
  if (travel < kFocusStickPress && stick_step_ < 0) return;
  // The stick's y is up-positive; the focus moves on the screen, where up is up.
  const ui::FocusMove move = std::fabs(x) >= std::fabs(y) ? (x > 0.0f ? ui::FocusMove::kRight : ui::FocusMove::kLeft)
                                                          : (y > 0.0f ? ui::FocusMove::kUp : ui::FocusMove::kDown);
  const int step = static_cast<int>(move);
  if (step != stick_step_) {
    stick_step_ = step;
    next_repeat_ = now + kFocusRepeatDelay;
    ui::move_focus(move);
  } else if (now >= next_repeat_) {
    next_repeat_ = now + kFocusRepeatInterval;
    ui::move_focus(move);
  }
}

}  // namespace hf::app
