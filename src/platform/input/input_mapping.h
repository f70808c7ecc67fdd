#pragma once
// Every binding from a device to the input state, in one place: which keys move which axes,
// what the mouse buttons and gamepad buttons are called, which gamepad sticks feed which axes,
// and how far a pixel of mouse motion turns a look axis. The SDL feeder (input_sdl.cpp) and the
// per-frame axis step (input.cpp) read only these tables, so changing a control is an edit here.
//
// Desktop controls as a player meets them (the game maps the keys to actions; this layer only
// names them and moves the axes):
//   W / Up, S / Down      "Joystick Move Y" and "Vertical" +1 / -1
//   A / Left, D / Right   "Joystick Move X" and "Horizontal" -1 / +1
//   mouse motion          "Mouse X" / "Mouse Y" and "Joystick Look X" / "Joystick Look Y", only
//                         while the right button is held or pointer lock is on (Input::set_pointer_lock)
//   mouse left button     key "Mouse 0" and the touch kMouseTouchId (unless pointer lock is on)
//   mouse right, middle   keys "Mouse 1", "Mouse 2"
//   mouse wheel           "Mouse ScrollWheel", +0.1 a notch away from the player
//   other keys            their SDL scancode names ("Space", "Left Shift", "E", "F", "R", "Q",
//                         "Escape"); the device back key ("AC Back") arrives as "Escape"
//   gamepad left stick    "Joystick Move X/Y" and "Horizontal"/"Vertical"
//   gamepad right stick   "Joystick Look X/Y"
//   gamepad d-pad         "Xbox Dpad X/Y" and keys "Gamepad Dpad Up" ...
//   gamepad buttons       keys "Gamepad A", "Gamepad B", ... (kGamepadButtons); Start is "Escape"
//   gamepad triggers      "Gamepad Left Trigger"/"Gamepad Right Trigger" 0..1 and keys of the same names
//   accelerometer         Input::accelerometer() and the steering tilt Input::tilt() (phones only)
// Y axes are positive up (forward, look up), whatever the device reports.

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include <SDL.h>

namespace hf::input_map {

/// How an axis keeps its value between frames.
enum class AxisKind : uint8_t {
  kHeld,   ///< Keeps its value until a source changes it; sources add up, clamped to -1..1.
  kDelta,  ///< Motion since the previous frame; reads 0 in a frame where nothing moved.
};

struct AxisInfo {
  std::string_view name;
  AxisKind kind;
};

/// Every axis the game may ask for, by name. Asking for any other name is a caller's mistake.
inline constexpr AxisInfo kAxes[] = {
    {"Horizontal", AxisKind::kHeld},
    {"Vertical", AxisKind::kHeld},
    {"Joystick Move X", AxisKind::kHeld},
    {"Joystick Move Y", AxisKind::kHeld},
    {"Joystick Look X", AxisKind::kHeld},
    {"Joystick Look Y", AxisKind::kHeld},
    {"Xbox Dpad X", AxisKind::kHeld},
    {"Xbox Dpad Y", AxisKind::kHeld},
    {"Gamepad Left Trigger", AxisKind::kHeld},
    {"Gamepad Right Trigger", AxisKind::kHeld},
    {"Mouse X", AxisKind::kDelta},
    {"Mouse Y", AxisKind::kDelta},
    {"Mouse ScrollWheel", AxisKind::kDelta},
};
inline constexpr int kAxisCount = static_cast<int>(std::size(kAxes));

/// A held key pushes an axis to `value`; several held keys on one axis add up, clamped.
struct KeyAxisBinding {
  std::string_view key;
  std::string_view axis;
  float value;
};

inline constexpr KeyAxisBinding kKeyAxes[] = {
    {"W", "Joystick Move Y", 1.0f},  {"W", "Vertical", 1.0f},
    {"Up", "Joystick Move Y", 1.0f}, {"Up", "Vertical", 1.0f},
    {"S", "Joystick Move Y", -1.0f}, {"S", "Vertical", -1.0f},
    {"Down", "Joystick Move Y", -1.0f}, {"Down", "Vertical", -1.0f},
    {"A", "Joystick Move X", -1.0f}, {"A", "Horizontal", -1.0f},
    {"Left", "Joystick Move X", -1.0f}, {"Left", "Horizontal", -1.0f},
    {"D", "Joystick Move X", 1.0f},  {"D", "Horizontal", 1.0f},
    {"Right", "Joystick Move X", 1.0f}, {"Right", "Horizontal", 1.0f},
    {"Gamepad Dpad Right", "Xbox Dpad X", 1.0f},
    {"Gamepad Dpad Left", "Xbox Dpad X", -1.0f},
    {"Gamepad Dpad Up", "Xbox Dpad Y", 1.0f},
    {"Gamepad Dpad Down", "Xbox Dpad Y", -1.0f},
};

/// Keys that arrive under another name. Android's back key is the game's Escape, and so is a
/// pad's Start: it pauses a level and steps back through the menus as the keyboard's Escape does.
struct KeyAlias {
  std::string_view device_name;
  std::string_view key;
};
inline constexpr KeyAlias kKeyAliases[] = {
    {"AC Back", "Escape"},
    {"Gamepad Start", "Escape"},
};

struct ButtonName {
  int button;  ///< SDL_BUTTON_* or SDL_CONTROLLER_BUTTON_*.
  std::string_view key;
};

inline constexpr ButtonName kMouseButtons[] = {
    {SDL_BUTTON_LEFT, "Mouse 0"}, {SDL_BUTTON_RIGHT, "Mouse 1"}, {SDL_BUTTON_MIDDLE, "Mouse 2"},
    {SDL_BUTTON_X1, "Mouse 3"},   {SDL_BUTTON_X2, "Mouse 4"},
};

inline constexpr ButtonName kGamepadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "Gamepad A"},
    {SDL_CONTROLLER_BUTTON_B, "Gamepad B"},
    {SDL_CONTROLLER_BUTTON_X, "Gamepad X"},
    {SDL_CONTROLLER_BUTTON_Y, "Gamepad Y"},
    {SDL_CONTROLLER_BUTTON_BACK, "Gamepad Back"},
    {SDL_CONTROLLER_BUTTON_GUIDE, "Gamepad Guide"},
    {SDL_CONTROLLER_BUTTON_START, "Gamepad Start"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "Gamepad Left Stick"},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "Gamepad Right Stick"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Gamepad Left Shoulder"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Gamepad Right Shoulder"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "Gamepad Dpad Up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Gamepad Dpad Down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Gamepad Dpad Left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Gamepad Dpad Right"},
};

/// A gamepad axis feeds up to two named axes; `sign` -1 turns SDL's y-down sticks into y-up.
struct GamepadAxisBinding {
  int sdl_axis;  ///< SDL_CONTROLLER_AXIS_*.
  std::string_view axis;
  std::string_view also;  ///< Second axis, or empty.
  float sign;
  std::string_view key;   ///< Triggers also act as a key, or empty.
};

inline constexpr GamepadAxisBinding kGamepadAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, "Joystick Move X", "Horizontal", 1.0f, ""},
    {SDL_CONTROLLER_AXIS_LEFTY, "Joystick Move Y", "Vertical", -1.0f, ""},
    {SDL_CONTROLLER_AXIS_RIGHTX, "Joystick Look X", "", 1.0f, ""},
    {SDL_CONTROLLER_AXIS_RIGHTY, "Joystick Look Y", "", -1.0f, ""},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, "Gamepad Left Trigger", "", 1.0f, "Gamepad Left Trigger"},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "Gamepad Right Trigger", "", 1.0f, "Gamepad Right Trigger"},
};

/// "Mouse X"/"Mouse Y" per pixel: a tenth, so ten pixels of motion read as one unit, the scale
/// mouse-look sensitivities in degrees per unit are usually tuned for.
inline constexpr float kMouseAxisPerPixel = 0.1f;
/// "Joystick Look X/Y" per pixel of mouse motion in one frame: twenty pixels is a full stick.
inline constexpr float kMouseLookPerPixel = 0.05f;
/// "Mouse ScrollWheel" per wheel notch, so one notch is a small positive step (next weapon).
inline constexpr float kWheelPerNotch = 0.1f;
/// SDL stick range; dividing by it maps a stick to -1..1.
inline constexpr float kGamepadAxisRange = 32767.0f;
/// A trigger presses its key above this travel and lets go below kTriggerRelease: the gap keeps
/// a trigger resting near one threshold from chattering.
inline constexpr float kTriggerPress = 0.6f;
inline constexpr float kTriggerRelease = 0.4f;

/// Tilt steering (Input::tilt): the device turned this far like a steering wheel is full lock,
/// and the first degrees do nothing, so a car held roughly level runs straight. Thirty degrees
/// is as far as a player can turn a phone and still watch the road.
inline constexpr float kTiltFullLockDegrees = 30.0f;
inline constexpr float kTiltDeadZoneDegrees = 3.0f;
/// Below this the accelerometer reads no gravity to steer by (free fall, a broken sensor), m/s^2.
inline constexpr float kTiltMinimumGravity = 2.0f;

/// Index of an axis in kAxes by name (case-insensitive), or -1.
int axis_index(std::string_view name);
/// Case-insensitive ASCII comparison, as every name lookup of the input layer uses.
bool same_name(std::string_view a, std::string_view b);
/// The key name a device key arrives as: an alias, else the name itself.
std::string_view key_for_device_name(std::string_view device_name);
/// True for every name the input layer can ever report: SDL scancode names and the names of
/// the tables above.
bool is_known_key(std::string_view name);

}  // namespace hf::input_map
