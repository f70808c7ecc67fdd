#pragma once
// The input service: what the player's fingers, keys, mouse and gamepad did, as the game reads
// it during one frame (reached through hf::services().input).
//
// Feeders write between frames: the window frontend through feed_sdl_event, tests and the
// autoplayer through the scripted calls (press_key, touch_down, set_axis, ...). Nothing they
// write is visible until begin_frame latches it, which the frontend registers as the engine's
// Input-phase system:
//
//   engine.add_system(SystemPhase::Input, "input", [&input](float) { input.begin_frame(); });
//
// so a press fed before frame N reads as "pressed this frame" in exactly frame N, before any
// component runs, and is cleared in frame N+1. A key or finger changes at most once per frame:
// a press and a release that both arrive between two frames read as pressed (and held) in the
// first frame and released in the next, so neither a held-test nor a pressed-test misses a
// quick tap. Touch moves between two frames merge into one.
//
// Coordinates: touches and the mouse are in window pixels with the origin at the bottom-left
// and y up. to_top_left() converts to the widgets' y-down pixels. Which device moves which
// axis is listed in input_mapping.h; it is the one place to change a control.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;

namespace hf {

enum class TouchPhase : int32_t {
  kBegan = 0,       ///< Landed since the previous frame.
  kMoved = 1,       ///< Moved since the previous frame.
  kStationary = 2,  ///< Down, and did not move since the previous frame.
  kEnded = 3,       ///< Lifted; gone in the next frame.
  kCancelled = 4,   ///< Taken away by the system (focus lost); gone in the next frame.
};

/// How the picture is turned on the device, as SDL reports it: landscape has the device's right
/// edge up (turned a quarter left from its natural portrait), flipped the other way.
enum class ScreenOrientation : int32_t {
  kUnknown = 0,  ///< A desktop, or nothing reported yet: taken as the natural orientation.
  kLandscape = 1,
  kLandscapeFlipped = 2,
  kPortrait = 3,
  kPortraitFlipped = 4,
};

/// Frame-listener orders. Controls that claim the fingers landing on them (sticks) go first, so
/// whatever later hands the remaining fingers on (to the UI's pointer dispatch) can leave
/// claimed ones alone, whichever was made first.
inline constexpr int kControlListenerOrder = -100;
inline constexpr int kDefaultListenerOrder = 0;

/// Finger id of the mouse's left button playing a touch.
inline constexpr int32_t kMouseTouchId = -1;
/// Fingers tracked at once: ten fingers and the mouse, with room to spare. Further fingers are
/// ignored with a warning.
inline constexpr int kMaxTouches = 16;

struct Touch {
  int32_t id = 0;                     ///< Stable from landing to lifting; fingers take the lowest free id from 0, the mouse kMouseTouchId.
  TouchPhase phase = TouchPhase::kBegan;
  glm::vec2 position{0.0f};           ///< Pixels, origin bottom-left, y up.
  glm::vec2 delta{0.0f};              ///< Pixels moved since the previous frame; 0 in the frame it began.
  glm::vec2 start_position{0.0f};     ///< Pixels, origin bottom-left: where it landed.
  uint64_t serial = 0;                ///< Unique for every landing, never reused (ids are). [Limit: >= 1]
  const void* owner = nullptr;        ///< The control that claimed it (claim_touch), or null.
  bool down() const { return phase != TouchPhase::kEnded && phase != TouchPhase::kCancelled; }
};

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // ---- the frame
  /// Latches everything fed since the previous call. Then calls the frame listeners.
  void begin_frame();
  /// Number of begin_frame calls so far.
  uint64_t frame() const { return frame_; }
  /// Called at the end of every begin_frame, so controls built on touches (the joystick kit's
  /// sticks) turn this frame's input into events before components run. Listeners run by
  /// rising `order`, then in the order added; one added while listeners run first runs in the
  /// next frame. Returns an id for remove_frame_listener; removing one inside a listener is safe.
  int add_frame_listener(std::function<void(Input&)> fn, int order = kDefaultListenerOrder);
  void remove_frame_listener(int id);
  /// Different for every Input ever made, so a holder can tell a new service from an old one
  /// that lived at the same address.
  uint64_t serial() const { return serial_; }

  // ---- what a component reads in a frame
  int touch_count() const { return touch_count_; }
  /// Touch `index` in landing order. An index outside 0..touch_count()-1 is logged and gives a
  /// cancelled touch with id -2.
  const Touch& touch(int index) const;
  std::span<const Touch> touches() const { return {touches_.data(), static_cast<size_t>(touch_count_)}; }
  /// The touch with finger `id`, or null.
  const Touch* find_touch(int32_t id) const;

  /// An axis by name (input_mapping.h lists them). An unknown name is logged once and reads 0.
  float axis(std::string_view name) const;
  /// What the gamepads alone give an axis now (no keys, no mouse, nothing scripted), 0 for a
  /// delta axis: the menus' focus follows the stick without also taking the arrow keys twice.
  float gamepad_axis(std::string_view name) const;
  /// Key held now. Names are SDL scancode names ("W", "Space", "Left Shift", "Escape") and the
  /// mouse and gamepad names of input_mapping.h, compared without case. An unknown name is
  /// logged once and reads false.
  bool key(std::string_view name) const;
  /// Key went down in this frame.
  bool key_down(std::string_view name) const;
  /// Key went up in this frame.
  bool key_up(std::string_view name) const;

  /// True in the one frame after the player left the game: the window lost focus or was
  /// minimised, or the app went to the background. A level pauses on it.
  bool focus_lost() const { return focus_lost_; }
  /// The device's accelerometer in its own axes (x right, y up, z out of the screen in its
  /// natural orientation), m/s^2 with gravity included, so a device at rest reads 9.81 upwards.
  /// Nothing on a device without one (a desktop).
  std::optional<glm::vec3> accelerometer() const { return accelerometer_; }
  /// The device turned like a steering wheel, seen in the screen's frame: -1 full left .. 1 full
  /// right (input_map::kTiltFullLockDegrees), the same whichever way up it is held. Nothing
  /// without an accelerometer.
  std::optional<float> tilt() const;
  ScreenOrientation orientation() const { return orientation_; }

  /// Pixels, origin bottom-left.
  glm::vec2 mouse_position() const { return mouse_position_; }
  int screen_width() const { return screen_.x; }
  int screen_height() const { return screen_.y; }
  glm::ivec2 screen_size() const { return screen_; }
  /// Bottom-left y-up pixels to the widgets' top-left y-down pixels (and back: it is its own inverse).
  glm::vec2 to_top_left(glm::vec2 p) const { return {p.x, static_cast<float>(screen_.y) - p.y}; }

  /// Marks a finger as taken by a control so other controls leave it alone. True if it is now
  /// `owner`'s; false if the finger is not down or another owner has it. The claim ends when
  /// the finger lifts.
  bool claim_touch(int32_t id, const void* owner);
  /// Gives a claimed finger back; does nothing unless `owner` holds it.
  void release_touch(int32_t id, const void* owner);

  // ---- scripted feeder (tests, autoplayer); visible from the next begin_frame
  void press_key(std::string_view name);
  void release_key(std::string_view name);
  /// Positions in pixels, origin bottom-left.
  void touch_down(int32_t id, glm::vec2 position);
  void touch_move(int32_t id, glm::vec2 position);
  void touch_up(int32_t id, glm::vec2 position);
  void touch_up(int32_t id);  ///< Lifts where it is.
  void touch_cancel(int32_t id);
  /// A held axis keeps `value` (added to what devices give, clamped to -1..1) until set again;
  /// a delta axis ("Mouse X", "Mouse ScrollWheel") gets `value` added for the next frame only.
  /// An unknown name is logged and ignored.
  void set_axis(std::string_view name, float value);
  /// Takes effect at once (conversions of later events use it). [Limit: >= 1 each]
  void set_screen_size(int width, int height);
  /// The player left the game (see focus_lost).
  void lose_focus();
  /// What the accelerometer reads from the next frame on (m/s^2, device axes).
  void set_accelerometer(glm::vec3 reading);
  /// Takes effect at once.
  void set_orientation(ScreenOrientation orientation) { orientation_ = orientation; }

  // ---- device feeder (the window frontend)
  /// Turns one SDL event into input. Returns true when it was an input event (or a window
  /// event input follows); anything else is left alone.
  bool feed_sdl_event(const SDL_Event& event);
  /// Pointer lock (relative mouse mode, which the frontend turns on in SDL): mouse motion looks
  /// without the right button, and the mouse stops playing a touch (a touch it plays when the
  /// lock comes on is cancelled, so no widget stays pressed under a hidden pointer).
  void set_pointer_lock(bool on);
  bool pointer_lock() const { return pointer_lock_; }
  /// Lets the left mouse button play a touch (on by default).
  void set_mouse_as_touch(bool on) { mouse_as_touch_ = on; }
  /// Lets go of every key, finger and stick, as when the window loses focus.
  void release_all();
  /// Opens every accelerometer SDL has (its sensor subsystem must be running) and feeds them
  /// from then on. Returns how many; 0 on a desktop.
  int open_sensors();
  /// Feeds the updates of SDL sensor `sensor_id` to accelerometer().
  void add_accelerometer(int32_t sensor_id) { accelerometers_.push_back(sensor_id); }

 private:
  struct KeyState {
    std::string name;
    bool held = false;
    bool pressed = false;   ///< Went down this frame.
    bool released = false;  ///< Went up this frame.
    bool changed = false;   ///< Already changed this frame; a second change waits a frame.
  };
  enum class EventKind : uint8_t { kKeyDown, kKeyUp, kTouchDown, kTouchMove, kTouchUp, kTouchCancel, kReleaseAll };
  struct Pending {
    EventKind kind;
    int32_t index;  ///< Key index or finger id.
    glm::vec2 position;
    bool keep_position;  ///< kTouchUp: lift where the finger is.
  };
  enum class Applied { kDone, kWait };
  struct Listener {
    int id;
    int order;
    std::function<void(Input&)> fn;
    bool active;
  };
  enum AxisSource { kScripted = 0, kGamepad = 1, kSourceCount = 2 };

  int key_index(std::string_view name) const;
  int intern_key(std::string_view name) const;
  /// The key's slot, made on first use of a known name; -1 (logged once) for an unknown one.
  int known_key(std::string_view name) const;
  void queue(const Pending& p);
  Applied apply(const Pending& p);
  Applied apply_key(KeyState& k, bool down);
  Applied apply_touch(const Pending& p);
  void apply_release_all();
  Touch* find_touch_mut(int32_t id);
  void update_axes();
  void warn_unknown(std::string_view what, std::string_view name) const;
  void drop_removed_listeners();
  void insert_listener(std::unique_ptr<Listener> l);
  void feed_key(std::string_view name, bool down);
  void queue_key(std::string_view name, bool down);
  void add_mouse_motion(glm::vec2 pixels);
  void gamepad_axis(int sdl_axis, int16_t raw);
  void gamepad_removed();
  int finger_slot(int64_t device, int64_t finger, bool allocate);
  glm::vec2 normalised_to_pixels(float x, float y) const;

  uint64_t serial_;
  uint64_t frame_ = 0;
  uint64_t next_touch_serial_ = 1;
  glm::ivec2 screen_{1280, 720};  ///< Until the frontend reports its window.

  std::array<Touch, kMaxTouches> touches_{};
  int touch_count_ = 0;
  /// Every name fed or asked for so far; asking adds a known name, so the check against SDL's
  /// name table runs once per name, not once per frame.
  mutable std::vector<KeyState> keys_;
  std::vector<Pending> pending_;
  std::vector<Pending> waiting_;  ///< Scratch for events that wait a frame; reused.
  std::vector<int32_t> waiting_keys_;
  std::vector<int32_t> waiting_touches_;

  // Per axis of input_map::kAxes, sized once.
  std::vector<float> axes_;
  std::array<std::vector<float>, kSourceCount> held_sources_;
  std::vector<float> pending_delta_;
  std::vector<float> from_keys_;
  /// kKeyAxes with key and axis names resolved to indices once.
  struct KeyAxis {
    int key;
    int axis;
    float value;
  };
  std::vector<KeyAxis> key_axis_;

  glm::vec2 mouse_position_{0.0f};
  glm::vec2 fed_mouse_position_{0.0f};
  bool focus_lost_ = false;
  bool fed_focus_lost_ = false;
  std::optional<glm::vec3> accelerometer_;
  std::optional<glm::vec3> fed_accelerometer_;
  std::vector<int32_t> accelerometers_;  ///< SDL sensor ids that are accelerometers.
  ScreenOrientation orientation_ = ScreenOrientation::kUnknown;
  bool right_button_down_ = false;  ///< As fed (mouse look follows the device, not the frame).
  bool left_touching_ = false;      ///< The mouse's touch is down, as fed.
  bool pointer_lock_ = false;
  bool mouse_as_touch_ = true;
  std::vector<bool> trigger_down_;  ///< Per input_map::kGamepadAxes entry, as fed.

  struct FingerSlot {
    int64_t device = 0;
    int64_t finger = 0;
    bool used = false;
  };
  std::array<FingerSlot, kMaxTouches> fingers_{};  ///< Slot index is the finger id.

  std::vector<std::unique_ptr<Listener>> listeners_;  ///< By order; owned one by one: a running listener keeps its address.
  std::vector<std::unique_ptr<Listener>> added_while_running_;
  int next_listener_ = 1;
  int listener_depth_ = 0;
  mutable std::vector<std::string> warned_;
  bool warned_full_ = false;
};

}  // namespace hf
