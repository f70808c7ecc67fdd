#pragma once
// The hands of scripted play: keys, mouse buttons, mouse motion, gamepad buttons and sticks sent
// as device events, and a finger that lands on a widget, drags and lifts. In a window the device
// events go through SDL's own event queue, so the game meets them exactly as it meets a real
// mouse or pad (a captured pointer's motion looks, a click over a button presses it); headless
// they go straight into the input layer's device feeder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

union SDL_Event;

namespace hf {
class Input;
class SceneObject;
}  // namespace hf

namespace hf::app {

/// The hand that aims moves the mouse at most this many pixels a frame, and by this share of
/// what is left each frame: a quick, steady hand that keeps turning while its last motion is
/// still on its way to the view.
inline constexpr float kAimPixelsPerFrame = 60.0f;
inline constexpr float kAimGain = 0.6f;
/// Motion sent on a frame has turned the view this many frames later: in a window it is read
/// from SDL's queue at the start of the next frame and turns the view in that frame's update.
/// The hand only calls the aim done on a view that shows all it sent, or the click would go
/// off with the last correction still to come.
inline constexpr uint64_t kAimSettleFrames = 2;
/// The aim is done when the centre of the view is on the target and within this of the point
/// aimed at, degrees: well inside a deer's chest at a hundred metres.
inline constexpr float kAimToleranceDegrees = 0.1f;
/// A moving target is led by this many frames of its motion: the motion sent now turns the
/// view a frame or two later.
inline constexpr float kAimLeadFrames = 2.0f;
/// A scripted drag reaches its end over this many frames, as a quick finger does.
inline constexpr int kDragFrames = 6;

class ScriptDevices {
 public:
  explicit ScriptDevices(Input& input);

  /// Key, mouse button ("Mouse 0".."Mouse 4"), gamepad button or trigger down or up.
  void key(std::string_view name, bool down);
  /// The mouse to window pixel `at` (from the top left), as one motion event.
  void mouse_to(glm::vec2 at);
  /// The mouse by `delta` pixels (right, down); fractions are carried to the next motion.
  /// True when a motion event went out (not only a fraction carried).
  bool mouse_move(glm::vec2 delta);
  /// A gamepad stick ("left" or "right") to `at` (-1..1 each, up positive).
  void stick(std::string_view which, glm::vec2 at);

  /// One frame of aiming at the nearest live object tagged `tag` (at an animal's chest, else at
  /// the middle of its colliders): true when the screen centre is on it in a view that shows all
  /// the motion sent so far; otherwise the mouse is moved towards it. `why` says what stops the aim
  /// (no captured pointer, no such object) when it returns false and cannot go on.
  bool aim(std::string_view tag, std::string& why);

  /// A finger on `widget`'s centre, at `offset` pixels from it (right, down), screen pixels.
  void finger_down(const SceneObject& widget, glm::vec2 offset);
  void finger_to(const SceneObject& widget, glm::vec2 offset);
  void finger_up();
  /// Window pixels (top left) of a point in the widgets' screen pixels.
  static glm::vec2 window_point(glm::vec2 screen);
  /// Pixels from the widget's centre to the point of a slider's or scroll bar's track that
  /// stands for `value`; nothing when the widget has neither.
  static std::optional<glm::vec2> value_offset(const SceneObject& widget, float value);

 private:
  void deliver(SDL_Event& e);
  glm::vec2 to_input(glm::vec2 screen) const;

  Input& input_;
  glm::vec2 mouse_{0.0f};      ///< Window pixels, top left.
  glm::vec2 carried_{0.0f};    ///< Fractions of pixels not yet sent.
  uint32_t buttons_ = 0;       ///< SDL button mask held.
  bool finger_ = false;
  const SceneObject* aim_target_ = nullptr;  ///< Aimed at last frame, to lead it by its motion.
  glm::vec3 aim_last_{0.0f};
  double aim_time_ = 0.0;
  uint64_t aim_moved_frame_ = 0;  ///< The frame the aim last sent motion on.
  bool aim_moved_ = false;
};

}  // namespace hf::app
