#pragma once
// The touch-area widget of the joystick kit: a screen rectangle whose smoothed drag query turns
// one finger's motion into look deltas (the shooter's aim area, drag-to-look cameras).
//
// It is a plain value the owner creates in code with a rectangle in top-left-origin pixels
// (y down) and an anchor, and queries once per frame. It reads the fingers of the input service
// (hf::services().input) directly, the mouse included, which plays a touch, so it needs neither
// a canvas nor the UI's pointer dispatch (ui::TouchArea is the widget for that route).
//
// smoothed_drag(), for the finger inside the rectangle: the vector, in pixels and y down, from
// a trailing reference point to where the finger is now. The reference point jumps to the
// finger when the area takes it, and on each query moves halfway towards the finger, so a
// finger that stops yields a vector that halves with every query. With no finger inside the
// rectangle the query gives (0, 0); a finger that slides out reads (0, 0) and comes back in
// without a jump.
//
// Which finger: the first, in landing order, that landed inside the rectangle, is still down,
// is claimed by no other control (the sticks claim theirs) and did not land on a UI widget that
// catches touches (a button in the aim area keeps its press and moves no aim). The area keeps
// that finger until it lifts; then the next such finger, if any, takes over.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/ui/touch_area.h"
#include "platform/ui/ui_types.h"

namespace hf {
class Input;
struct Touch;
}

namespace hf::joystick {

class TouchArea {
 public:
  /// Covers nothing until set_rect.
  TouchArea() = default;
  explicit TouchArea(const ui::ScreenRect& rect, ui::TouchAnchor anchor = ui::TouchAnchor::kTopLeft);

  /// `rect` in pixels, y down, offset from the anchor's corner (the top-left anchor takes it
  /// unchanged).
  void set_rect(const ui::ScreenRect& rect, ui::TouchAnchor anchor = ui::TouchAnchor::kTopLeft);
  /// Where it takes fingers for the current screen size, in pixels, y down.
  ui::ScreenRect screen_rect() const;

  /// The smoothed drag (see the top of this file), in pixels, y down.
  glm::vec2 smoothed_drag();
  /// Forgets a lifted finger and takes a new one, without moving the reference point: the
  /// per-frame refresh for an owner that does not query every frame.
  void refresh();

  /// A finger is taken (landed inside and not yet lifted).
  bool is_touched() const { return tracking_; }
  /// Its id, or -2 when none.
  int32_t finger() const { return tracking_ ? finger_ : -2; }
  /// False lets fingers that land on UI widgets drive the area too. [Default: true]
  void set_ui_blocks(bool blocks) { ui_blocks_ = blocks; }

 private:
  const Touch* follow(Input& in);

  ui::ScreenRect rect_{};
  ui::TouchAnchor anchor_ = ui::TouchAnchor::kTopLeft;
  bool tracking_ = false;
  int32_t finger_ = 0;
  uint64_t finger_serial_ = 0;
  uint64_t input_serial_ = 0;  ///< The input service the finger came from.
  glm::vec2 trail_{0.0f};      ///< The reference point, pixels, y down.
  bool ui_blocks_ = true;
};

}  // namespace hf::joystick
