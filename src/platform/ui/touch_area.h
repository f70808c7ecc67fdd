#pragma once
// A screen rectangle that follows one finger: where it landed, where it is, and a smoothed drag
// for look controls. It is a Selectable with no graphic of its own, so it can sit in a canvas
// (laid out by its UIRect, in hierarchy order with the other widgets) or be placed in code with
// a rectangle from a screen corner; placed that way outside any canvas it takes only the
// touches no canvas widget took. The joystick kit builds its sticks on it.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/signal.h"
#include "platform/ui/selectable.h"

namespace hf::ui {

/// The screen corner or edge a rectangle set in code is measured from.
enum class TouchAnchor : int32_t {
  kTopLeft = 0, kTopCenter = 1, kTopRight = 2,
  kMiddleLeft = 3, kCenter = 4, kMiddleRight = 5,
  kBottomLeft = 6, kBottomCenter = 7, kBottomRight = 8,
};

/// One step of a smoothed drag: how far `finger` is from `trail`, while `trail` closes half the
/// gap; nothing outside `area`, where the trail waits at the finger so that coming back in does
/// not jump by the whole way it went outside. The look pads and the joystick kit's drag area
/// share it so that both feel the same.
glm::vec2 smoothed_drag_step(const ScreenRect& area, glm::vec2 finger, glm::vec2& trail);

class TouchArea : public Selectable {
 public:
  /// Places the area in code. `rect` is in pixels, y down; its x and y are offsets from the
  /// anchor point, and the rectangle's matching corner sits there (top-left takes the rect
  /// unchanged, bottom-right with x = y = 0 sits flush in the bottom-right corner).
  void set_screen_rect(const ScreenRect& rect, TouchAnchor anchor = TouchAnchor::kTopLeft);
  /// Back to the layout's rectangle.
  void clear_screen_rect() { placed_.reset(); }
  /// The rectangle a set_screen_rect gives for the current screen, or nothing.
  std::optional<ScreenRect> placed_rect() const;

  /// A finger is on it (landed inside and not yet lifted).
  bool is_touched() const { return finger_.has_value(); }
  /// Id of that finger, if any.
  std::optional<int> finger() const { return finger_; }
  glm::vec2 position() const { return position_; }       ///< Pixels, y down.
  glm::vec2 start_position() const { return start_; }    ///< Where the finger landed.
  /// The vector from a trailing point to the finger, in pixels (y down). The trailing point
  /// jumps to the finger when it lands and moves halfway to it on each call, so a finger that
  /// stops yields a vector that halves every call. (0, 0) with no finger inside the area.
  glm::vec2 smoothed_drag();

  using Listener = std::function<void(const PointerEvent&)>;
  /// Called on every down, move, up and cancel of its finger; returns an id for remove_listener.
  SignalId add_listener(Listener fn) { return listeners_.connect(std::move(fn)); }
  void remove_listener(SignalId id) { listeners_.disconnect(id); }

  void pointer_down(const PointerEvent& e) override;
  void pointer_move(const PointerEvent& e) override;
  void pointer_up(const PointerEvent& e, bool inside) override;
  ScreenRect hit_rect(const ScreenRect& laid_out) const override;

  TouchArea();
  ~TouchArea() override;
  static void reflect(Reflect<TouchArea>& r);
  /// Live areas in creation order, for the dispatch of touches outside every canvas.
  static const std::vector<TouchArea*>& all();

 protected:
  void on_disabled() override;
  // A touch that destroys its own area calls no listener after that.
  void on_destroyed() override { listeners_.disconnect_all(); }

 private:
  void notify(const PointerEvent& e);
  std::optional<std::pair<ScreenRect, TouchAnchor>> placed_;
  std::optional<int> finger_;
  glm::vec2 position_{0.0f};
  glm::vec2 start_{0.0f};
  glm::vec2 trail_{0.0f};
  Signal<const PointerEvent&> listeners_;
};

}  // namespace hf::ui
