// The device feeder: SDL events from the window frontend turned into the input state, by the
// tables of input_mapping.h.

#include <algorithm>
#include <cassert>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/input/input.h"
#include "platform/input/input_mapping.h"

namespace hf {

namespace {

// With asserts compiled out a miss gives index 0, which keeps the callers' array accesses in
// bounds.
int axis_of(std::string_view name) {
  const int i = input_map::axis_index(name);
  // The tables name only axes of kAxes; a miss is a typo in input_mapping.h.
  assert(i >= 0);
  return std::max(i, 0);
}

// Our orientations carry SDL's numbers, so a display event's value converts as it stands.
static_assert(static_cast<int>(ScreenOrientation::kLandscape) == SDL_ORIENTATION_LANDSCAPE &&
              static_cast<int>(ScreenOrientation::kLandscapeFlipped) == SDL_ORIENTATION_LANDSCAPE_FLIPPED &&
              static_cast<int>(ScreenOrientation::kPortrait) == SDL_ORIENTATION_PORTRAIT &&
              static_cast<int>(ScreenOrientation::kPortraitFlipped) == SDL_ORIENTATION_PORTRAIT_FLIPPED);

// An unlisted button gives an empty view, which callers take as "queue no key".
std::string_view button_key(std::span<const input_map::ButtonName> table, int button) {
  for (const auto& b : table)
    if (b.button == button) return b.key;
  return {};
}

}  // namespace

// SDL reports fingers as 0..1 from the top-left corner, so y is turned over before scaling. On a
// 1280 by 720 screen (0.25, 0.25) becomes (320, 540).
glm::vec2 Input::normalised_to_pixels(float x, float y) const {
  return {x * static_cast<float>(screen_.x), (1.0f - y) * static_cast<float>(screen_.y)};
}

// Adds instead of assigning, so several motion events before one frame sum up. Ten pixels to the
// right give "Mouse X" +1.0 and "Joystick Look X" +0.5. Expects y already turned to point up.
void Input::add_mouse_motion(glm::vec2 pixels) {
  static const int mouse_x = axis_of("Mouse X");
  static const int mouse_y = axis_of("Mouse Y");
  static const int look_x = axis_of("Joystick Look X");
  static const int look_y = axis_of("Joystick Look Y");
  pending_delta_[mouse_x] += pixels.x * input_map::kMouseAxisPerPixel;
  pending_delta_[mouse_y] += pixels.y * input_map::kMouseAxisPerPixel;
  pending_delta_[look_x] += pixels.x * input_map::kMouseLookPerPixel;
  pending_delta_[look_y] += pixels.y * input_map::kMouseLookPerPixel;
}

// Maps SDL's device and finger pair to a small id, the index of its slot. A pair already tracked
// keeps its slot; a new one takes the lowest free slot, and only when `allocate` is set. Gives -1
// for an untracked finger or when all slots are taken.
int Input::finger_slot(int64_t device, int64_t finger, bool allocate) {
  for (int i = 0; i < kMaxTouches; ++i)
    if (fingers_[i].used && fingers_[i].device == device && fingers_[i].finger == finger) return i;
  if (!allocate) return -1;
  for (int i = 0; i < kMaxTouches; ++i)
    if (!fingers_[i].used) {
      fingers_[i] = FingerSlot{device, finger, true};
      return i;
    }
  return -1;
}

void Input::gamepad_axis(int sdl_axis, int16_t raw) {
  // SDL's range is lopsided: -32768 / 32767 falls just below -1, so the clamp is needed.
  const float v = std::clamp(static_cast<float>(raw) / input_map::kGamepadAxisRange, -1.0f, 1.0f);
  for (size_t i = 0; i < std::size(input_map::kGamepadAxes); ++i) {
    const auto& b = input_map::kGamepadAxes[i];
    if (b.sdl_axis != sdl_axis) continue;
    // Assigned, not added: each event carries the stick's whole position, and the newest one
    // counts. A stick pushed fully up reports a negative y, which sign -1 turns into +1.
    held_sources_[kGamepad][axis_of(b.axis)] = v * b.sign;
    if (!b.also.empty()) held_sources_[kGamepad][axis_of(b.also)] = v * b.sign;
    if (b.key.empty()) continue;
    // Raw 20000 (0.61) presses the key, easing back to 15000 (0.46) keeps it, and 13000 (0.40,
    // just under the threshold) releases it. trigger_down_ makes each crossing queue one change,
    // however many events arrive.
    if (!trigger_down_[i] && v > input_map::kTriggerPress) {
      trigger_down_[i] = true;
      queue_key(b.key, true);
    } else if (trigger_down_[i] && v < input_map::kTriggerRelease) {
      trigger_down_[i] = false;
      queue_key(b.key, false);
    }
  }
}

void Input::gamepad_removed() {
  // Several pads share the state, so losing one lets go of all: better a stopped player than
  // one that keeps running on a stick nobody holds.
  std::fill(held_sources_[kGamepad].begin(), held_sources_[kGamepad].end(), 0.0f);
  // Which buttons are down is not tracked here, so a release is queued for every one of them.
  for (const auto& b : input_map::kGamepadButtons) queue_key(b.key, false);
  for (size_t i = 0; i < std::size(input_map::kGamepadAxes); ++i)
    if (trigger_down_[i]) {
      trigger_down_[i] = false;
      queue_key(input_map::kGamepadAxes[i].key, false);
    }
}

// True means the event belongs to input, even if it changed nothing, as with a key repeat or a
// mouse event made up from a finger.
bool Input::feed_sdl_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat != 0) return true;  // a held key is held, not pressed again
      // Scancode names follow the key's place on the keyboard, so WASD walks on any layout.
      std::string_view name = SDL_GetScancodeName(e.key.keysym.scancode);
      // Keys without a scancode name fall back to their layout name. SDL may reuse that text's
      // buffer on the next call, so the view must be used at once.
      if (name.empty()) name = SDL_GetKeyName(e.key.keysym.sym);
      if (name.empty()) {
        spdlog::debug("input: key with scancode {} has no name; ignored", static_cast<int>(e.key.keysym.scancode));
        return true;
      }
      queue_key(name, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // made up from a finger, which counts already
      // The flip uses the current screen height, so a resize has to be fed before the motion that
      // follows it. At height 720, SDL's y 100 becomes 620.
      fed_mouse_position_ = {static_cast<float>(e.motion.x), static_cast<float>(screen_.y - e.motion.y)};
      if (right_button_down_ || pointer_lock_)
        add_mouse_motion({static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
      if (left_touching_) touch_move(kMouseTouchId, fed_mouse_position_);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      fed_mouse_position_ = {static_cast<float>(e.button.x), static_cast<float>(screen_.y - e.button.y)};
      const std::string_view key = button_key(input_map::kMouseButtons, e.button.button);
      if (!key.empty()) queue_key(key, down);
      // Follows the device at once, so motion fed right after the press already looks around,
      // without waiting for begin_frame.
      if (e.button.button == SDL_BUTTON_RIGHT) right_button_down_ = down;
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (down && mouse_as_touch_ && !pointer_lock_ && !left_touching_) {
          left_touching_ = true;
          touch_down(kMouseTouchId, fed_mouse_position_);
        } else if (!down && left_touching_) {
          left_touching_ = false;
          touch_up(kMouseTouchId, fed_mouse_position_);
        }
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      static const int scroll = axis_of("Mouse ScrollWheel");
      // preciseY carries fractions of a notch from smooth wheels and touchpads. A flipped
      // direction means SDL's sign is reversed, so it is undone here.
      float notches = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      pending_delta_[scroll] += notches * input_map::kWheelPerNotch;
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // the mouse plays its own touch
      // Only a landing may take a slot. Motion or a lift from a finger that was turned away finds
      // none and is dropped without a second warning.
      const int id = finger_slot(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) {
        if (e.type == SDL_FINGERDOWN) spdlog::warn("input: a finger ignored: {} fingers are already down", kMaxTouches);
        return true;
      }
      const glm::vec2 p = normalised_to_pixels(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN) touch_down(id, p);
      else if (e.type == SDL_FINGERMOTION) touch_move(id, p);
      else {
        touch_up(id, p);
        // Freed only after the lift is queued under this id. The next finger to land may take the
        // same id, even before the coming frame.
        fingers_[id].used = false;
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      gamepad_axis(e.caxis.axis, e.caxis.value);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const std::string_view key = button_key(input_map::kGamepadButtons, e.cbutton.button);
      if (!key.empty()) queue_key(key, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // A pad reports nothing until opened; tests feed events without SDL running.
      if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && SDL_GameControllerOpen(e.cdevice.which) == nullptr)
        spdlog::warn("input: gamepad {} cannot be opened: {}", e.cdevice.which, SDL_GetError());
      return true;
    // `which` is an instance id here, but a device index in the added event, hence the lookup by
    // instance id. The state is let go first, whether or not SDL's controller subsystem runs.
    case SDL_CONTROLLERDEVICEREMOVED:
      gamepad_removed();
      if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(pad);
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        set_screen_size(e.window.data1, e.window.data2);
        return true;
      }
      // The player went to another window or hid this one: for the game it is the same as a
      // phone sending the app to the background.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        lose_focus();
        return true;
      }
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      lose_focus();
      return true;
    // Other sensors, such as a gyroscope, report through the same event, so only registered ids
    // are taken. The first three values are x, y and z.
    case SDL_SENSORUPDATE:
      if (std::find(accelerometers_.begin(), accelerometers_.end(), e.sensor.which) == accelerometers_.end())
        return false;
      set_accelerometer({e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]});
      return true;
    case SDL_DISPLAYEVENT:
      if (e.display.event != SDL_DISPLAYEVENT_ORIENTATION) return false;
      // Checked before the cast, so no number outside ScreenOrientation's named values gets
      // stored.
      if (e.display.data1 < SDL_ORIENTATION_UNKNOWN || e.display.data1 > SDL_ORIENTATION_PORTRAIT_FLIPPED) return false;
      set_orientation(static_cast<ScreenOrientation>(e.display.data1));
      return true;
    default:
      return false;
  }
}

// Without SDL's sensor subsystem it gives 0 and touches nothing. The loop runs over device
// indices, while update events carry instance ids, so the instance id is what gets registered. One
// that fails to open is logged and skipped, and the rest are still tried.
int Input::open_sensors() {
  if (SDL_WasInit(SDL_INIT_SENSOR) == 0) return 0;
  int opened = 0;
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    SDL_Sensor* sensor = SDL_SensorOpen(i);
    if (sensor == nullptr) {
      spdlog::warn("input: accelerometer {} cannot be opened: {}", i, SDL_GetError());
      continue;
    }
    // Kept open for the rest of the run; SDL closes it when it shuts down.
    add_accelerometer(SDL_SensorGetInstanceID(sensor));
    ++opened;
  }
  return opened;
}

}  // namespace hf
