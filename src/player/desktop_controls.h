#pragma once
// Desktop and gamepad controls of the on-foot shooter, mapped onto the same input state the
// on-screen controls write. The input layer already turns WASD, the arrows and the left stick
// into the move axes, and the mouse (while looking) and the right stick into look axes; this
// table adds the buttons. Each key presses and releases the on-screen button of the same job
// (all its bindings, the HUD's with the kit's), so a click is one shot exactly as a tap is.
// Two work as desktop shooters do rather than as the touch buttons: fire held keeps an
// automatic weapon firing at its rate, and zoom lasts while the key is held, letting go zooms
// back out.
//
//   Mouse 0, Gamepad Right Trigger   fire (the mouse only when it is not over another widget)
//   Mouse 1, Gamepad Left Trigger    zoom while held
//   Space, Gamepad A                 jump
//   E, Gamepad X                     use / pick up
//   Q, Gamepad Y                     next weapon
//   V, Gamepad Right Stick           change view
//   mouse wheel                      next (away) / previous (towards) weapon, locking the vehicle
//                                    switch as the weapon button does
//   Gamepad Left Shoulder            previous weapon
//   R, Gamepad Right Shoulder        reload
//   H, Gamepad Dpad Up               a medical kit
//   Left Shift, Gamepad Left Stick   sprint (held)
//   mouse motion                     look, by pixels; the right stick looks at kStickLookPixelsPerSecond
// Every look (mouse, stick and the touch aim area) is scaled by the player's sensitivity
// setting (InputControl::look_scale).
// Leaving and entering the vehicle (F, Gamepad B) belongs to GPButtonsHandler; Escape pauses
// through the level HUD.

#include <string_view>

#include "player/UI_Controller.h"

namespace hf {
class Input;
}
class InputControl;

namespace desktop_controls {

struct KeyButton {
  std::string_view key;
  UI_Controller::Button button;
};

inline constexpr KeyButton kKeyButtons[] = {
    {"Mouse 0", UI_Controller::Button::Fire},
    {"Gamepad Right Trigger", UI_Controller::Button::Fire},
    {"Mouse 1", UI_Controller::Button::Zoom},
    {"Gamepad Left Trigger", UI_Controller::Button::Zoom},
    {"Space", UI_Controller::Button::Jump},
    {"Gamepad A", UI_Controller::Button::Jump},
    {"E", UI_Controller::Button::Pick},
    {"Gamepad X", UI_Controller::Button::Pick},
    {"Q", UI_Controller::Button::Switch},
    {"Gamepad Y", UI_Controller::Button::Switch},
    {"V", UI_Controller::Button::ChangeView},
    {"Gamepad Right Stick", UI_Controller::Button::ChangeView},
};
inline constexpr std::string_view kReloadKeys[] = {"R", "Gamepad Right Shoulder"};
inline constexpr std::string_view kPreviousWeaponKeys[] = {"Gamepad Left Shoulder"};
inline constexpr std::string_view kSprintKeys[] = {"Left Shift", "Gamepad Left Stick"};
inline constexpr std::string_view kHealKeys[] = {"H", "Gamepad Dpad Up"};
inline constexpr std::string_view kVehicleKeys[] = {"F", "Gamepad B"};

/// A full right stick turns the view as fast as dragging a finger this many pixels a second.
inline constexpr float kStickLookPixelsPerSecond = 900.0f;

/// Applies this frame's keys, mouse and gamepad to `state` (called from its per-frame update,
/// before the kit reads it).
void apply(InputControl& state, hf::Input& in);

/// True when the mouse is over a widget other than `aim` (its press belongs to that widget).
bool mouse_over_widget(const hf::Input& in, const hf::SceneObject* aim);

/// The on-foot shooter is being played: its input state is live and its player alive, time
/// runs and no pause, complete or failed panel is up. While it is, a desktop frontend captures
/// the pointer so that every mouse motion looks.
bool shooter_in_play();

}  // namespace desktop_controls
