/*
 * Translates mouse, wheel, keys and look stick into the same InputControl fields and UI_Controller
 * presses that the on-screen controls use. Each call to apply first ends the pulses of the call
 * before, then handles buttons, weapon change, reload, sprint and look in turn. What must survive
 * between calls, such as held buttons and pending pulses, lives in state.desktop, so apply is
 * meant to run once per frame.
 */
#include "player/Desktop_Controls.h"

#include "platform/input/input.h"
#include "platform/input/input_mapping.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui.h"
#include "player/InputControl.h"
#include "player/Player_Links.h"

namespace Desktop_Controls {

namespace {
// For actions that happen once per press: key_down reports the press, not the holding. The array
// length is deduced, so key lists of different sizes fit.
template <size_t N>
bool any_down(const hf::Input& in, const std::string_view (&keys)[N]) {
  for (std::string_view k : keys)
    if (in.key_down(k)) return true;
  return false;
}
// The counterpart for actions that last as long as a key is held, such as sprinting.
template <size_t N>
bool any_held(const hf::Input& in, const std::string_view (&keys)[N]) {
  for (std::string_view k : keys)
    if (in.key(k)) return true;
  return false;
}
}  // namespace

// Tells whether a click belongs to a widget instead of the game. A locked pointer has no place on
// screen, and a zero width would divide by zero, so both count as no widget. With a window 1280
// wide and a drawable 2560 wide the scale is 2, so top-left point (100, 50) is looked up at (200,
// 100).
bool mouse_over_widget(const hf::Input& in, const hf::SceneObject* aim) {
  if (in.pointer_lock() || in.screen_width() <= 0) return false;
  // Input reports window pixels; the widgets lay out in drawable pixels.
  const float scale = hf::ui::screen_size().x / static_cast<float>(in.screen_width());
  // The mouse's touch, when it plays one, is where the widgets saw the press.
  const hf::Touch* touch = in.find_touch(hf::kMouseTouchId);
  const glm::vec2 where = touch != nullptr ? touch->position : in.mouse_position();
  const hf::SceneObject* at = hf::ui::object_at(in.to_top_left(where) * scale);
  // The aim area covers part of the screen but is not a button, so a click on it still counts as a
  // click in the game.
  return at != nullptr && at != aim;
}

void apply(InputControl& state, hf::Input& in) {
  InputControl::DesktopState& d = state.desktop;
  // One-frame pulses written last frame end now.
  if (d.wheel_pulse) state.mouseWheel = 0.0f;
  // The flags mark what this function wrote, so a press set by other code is not wiped here.
  // Clearing has to come before the new input is read, or this frame's pulses would be lost at
  // once.
  if (d.prev_pulse) state.selectPrevPress = false;
  if (d.reload_pulse) state.reloadPress = false;
  d.wheel_pulse = d.prev_pulse = d.reload_pulse = false;

  if (UI_Controller* ui = Player_Links::ui_controller()) {
    const hf::ui::TouchArea* aim = state.touchAim.get();
    for (const KeyButton& kb : kKeyButtons) {
      // The button's enum value is its bit number, so value 3 gives mask 8; values must stay below
      // 32. The bit stands for the button, not the key, so a second key for a held button does not
      // press it again.
      const uint32_t bit = 1u << static_cast<uint32_t>(kb.button);
      if (in.key_down(kb.key) && (d.held_buttons & bit) == 0) {
        // Skipping before the bit is set also means that the later key-up releases nothing.
        if (kb.key == "Mouse 0" && mouse_over_widget(in, aim != nullptr ? &aim->object() : nullptr)) continue;
        d.held_buttons |= bit;
        ui->press(kb.button);
      } else if (in.key_up(kb.key) && (d.held_buttons & bit) != 0) {
        // The release does not ask where the mouse is now: a press begun in the game ends even
        // when the mouse has moved onto a widget.
        d.held_buttons &= ~bit;
        ui->release(kb.button);
      }
    }
  }

  const float wheel = in.axis("Mouse ScrollWheel");
  // Wheel up passes the axis value on, while wheel down becomes a previous-weapon press. Wheel up
  // wins when both it and a previous-weapon key arrive in one frame.
  if (wheel > 0.0f) {
    state.mouseWheel = wheel;
    d.wheel_pulse = true;
  } else if (wheel < 0.0f || any_down(in, kPreviousWeaponKeys)) {
    state.selectPrevPress = true;
    d.prev_pulse = true;
  }
  if (any_down(in, kReloadKeys)) {
    state.reloadPress = true;
    d.reload_pulse = true;
  }

  const bool sprint = any_held(in, kSprintKeys);
  // The field is cleared only on the frame the key is let go, when d.sprint is still true from the
  // frame before. Clearing it whenever no key is held would cancel a sprint started by another
  // control.
  if (sprint) state.sprintHold = true;
  else if (d.sprint) state.sprintHold = false;
  d.sprint = sprint;

  const float mouse_x = in.axis("Mouse X");
  const float mouse_y = in.axis("Mouse Y");
  if (mouse_x != 0.0f || mouse_y != 0.0f) {
    // The mouse also moves the look stick axes; counting both would turn twice as fast.
    state.lookX += mouse_x / hf::input_map::kMouseAxisPerPixel;
    state.lookY += mouse_y / hf::input_map::kMouseAxisPerPixel;
  } else {
    // The stick gives a rate, so it is multiplied by the frame time to become pixels; mouse
    // movement is already a distance and needs no such step. Unscaled time keeps the turning speed
    // independent of the game's time scale.
    const float dt = state.engine().time().unscaled_delta;
    state.lookX += state.lookInput.x * kStickLookPixelsPerSecond * dt;
    state.lookY += state.lookInput.y * kStickLookPixelsPerSecond * dt;
  }
}

}  // namespace Desktop_Controls
