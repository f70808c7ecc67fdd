#pragma once
// A named virtual stick: a screen rectangle that takes a finger (or the mouse, which plays a
// touch) landing inside it and turns the finger's offset from the rectangle's centre into an
// axis pair, raising the kit's global events (joystick_events.h).
//
// Where it sits: a rectangle set in code with set_screen_rect (the input's window pixels, y
// down, measured from a screen corner as ui::TouchArea measures it); otherwise the rectangle of
// its UIRect in the HUD canvas, so it scales with the rest of the HUD; with neither, the whole
// screen. A layout rectangle is in the UI's drawable pixels and is turned into window pixels.
//
// When it runs: every stick listens to the input service's frame step (Input::begin_frame), so
// a finger that lands before frame N moves the stick, and reaches every handler, in the Input
// phase of frame N, before any component's frame step reads what the handlers wrote. Sticks
// listen at kControlListenerOrder, ahead of any listener that hands fingers on to the UI.
//
// Which fingers it takes: one that lands inside its rectangle this frame, that no other control
// has claimed, and that no other widget of the UI catches at that point (a button over the
// stick keeps its press). It claims the finger in the input service, so the aim area and other
// sticks leave it alone, and follows it wherever it goes until it lifts.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/touch_area.h"
#include "platform/ui/ui_types.h"

namespace hf {
class Input;
}

namespace hf::joystick {

class VirtualJoystick : public Component {
 public:
  std::string joystick_name;  ///< Carried by every event it raises ("MovingPlayer").
  /// Pixels from centre to full deflection; 0 takes half the shorter side of its rectangle.
  /// [Limit: >= 0]
  float radius = 0.0f;
  /// Share of the radius, around the centre, that reads as (0, 0): a resting thumb wobbles by a
  /// few pixels, and a stick that reads that wobble never ends its move. [Limit: 0..1]
  float dead_zone = 0.1f;
  /// Optional: an object with a UIRect (the thumb picture) that the stick moves with the finger.
  ObjectRef thumb;

  /// Places it in code. `rect` is in pixels, y down, offset from the anchor's corner.
  void set_screen_rect(const ui::ScreenRect& rect, ui::TouchAnchor anchor = ui::TouchAnchor::kTopLeft);
  void clear_screen_rect() { placed_.reset(); }
  /// Where it takes fingers now, in pixels, y down.
  ui::ScreenRect screen_rect() const;

  /// This frame's axis pair: x right, y up, each -1..1, length <= 1.
  glm::vec2 axis() const { return axis_; }
  /// A finger holds it.
  bool is_held() const { return holding_; }
  /// Id of that finger, or -2 while none holds it.
  int32_t finger() const { return holding_ ? finger_ : -2; }

  static void reflect(Reflect<VirtualJoystick>& r);

 protected:
  void on_enabled() override;
  void on_frame() override;
  void on_disabled() override;

 private:
  void listen();
  void stop_listening();
  void step(Input& in);
  bool takes_touch_at(const Input& in, glm::vec2 top_left) const;
  void let_go(Input* in);
  void show_thumb(float radius_px);
  /// Pixels from centre to full deflection for rectangle `r`.
  float reach(const ui::ScreenRect& r) const;

  std::optional<std::pair<ui::ScreenRect, ui::TouchAnchor>> placed_;
  glm::vec2 axis_{0.0f};
  bool holding_ = false;
  bool moving_ = false;  ///< Raised a move since the last move end.
  int32_t finger_ = 0;
  uint64_t finger_serial_ = 0;
  Input* listened_ = nullptr;
  uint64_t listened_serial_ = 0;
  int listener_id_ = 0;
  bool warned_no_input_ = false;
  std::optional<glm::vec2> thumb_rest_;  ///< The thumb's anchored position at rest.
};

}  // namespace hf::joystick
