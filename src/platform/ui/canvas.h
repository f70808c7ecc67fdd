#pragma once
// The root of a widget tree and the rectangle layout under it.
//
// A Canvas lays its tree out against a reference resolution and scales it to the screen, so a
// HUD authored at 1280x720 fills a phone of any size. A root canvas covers the screen's safe
// area: the screen less the insets a notch or rounded corners cover (set_safe_insets), so no
// widget sits under the camera cut-out of a phone; the 3D picture still fills the whole screen. Each object below it may carry a UIRect
// (anchors, pivot, anchored position and size delta); objects without one take
// their parent's rectangle. All UI coordinates are y-down with the origin at the top-left:
// anchor (0, 0) is the parent's top-left corner and a positive anchored y moves down.
//
// Screen rect of a UIRect, per axis, in pixels (s = the canvas scale factor):
//   lo, hi   = parent.min + anchor_min * parent.size, parent.min + anchor_max * parent.size
//   size     = (hi - lo) + size_delta * s
//   pivot_at = lo + (hi - lo) * pivot + anchored_position * s
//   min      = pivot_at - pivot * size
// and the object's local scale then scales that rectangle about the pivot.
//
// A right-to-left language mirrors the layout (set_layout_right_to_left): each rectangle is
// laid out as above and then mirrored inside its parent, which mirrors the whole tree about the
// screen's centre line, so the back button, the lists and the bars run from the right as a
// reader of Arabic expects. A rectangle with keep_left_to_right stays, with everything under
// it, where the left-to-right layout puts it inside its parent (the move stick under the left
// thumb, a map).

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/ui_types.h"

namespace hf::ui {

/// The screen the UI is laid out on; the frontend sets it at start and on every resize.
void set_screen_size(int width, int height);
glm::vec2 screen_size();
ScreenRect screen_rect();

/// Mirrors every canvas for a right-to-left language (see the top of this file). The game sets
/// it with the language; tests return to left to right with ui::reset().
void set_layout_right_to_left(bool right_to_left);
bool layout_right_to_left();

/// Pixels at each screen edge that widgets keep clear of. [Limit: >= 0 each]
struct SafeInsets {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  friend bool operator==(const SafeInsets&, const SafeInsets&) = default;
};
/// The frontend sets them at start and whenever the device reports new ones (a phone turned
/// the other way round moves its notch). Negative values count as 0; insets that would leave
/// less than a pixel are shrunk to leave it.
void set_safe_insets(const SafeInsets& insets);
SafeInsets safe_insets();
/// The screen less the safe-area insets: the rectangle of every root canvas.
ScreenRect safe_rect();

class Canvas : public Component {
 public:
  /// Size the layout was authored at, in canvas units. [Limit: > 0 each]
  glm::vec2 reference_resolution{1280.0f, 720.0f};
  /// 0 scales by width, 1 by height, between blends them (log space); 0.5 keeps a HUD usable
  /// from 4:3 tablets to 21:9 phones. [Limit: 0..1]
  float match_width_or_height = 0.5f;
  /// Canvases draw in rising order and the highest takes touches first; ties go by creation.
  int32_t sort_order = 0;

  Canvas();
  ~Canvas() override;

  /// Screen pixels per canvas unit for the current safe area.
  float scale_factor() const;
  /// True when no ancestor carries a Canvas: only root canvases are drawn on their own, a
  /// nested one is part of its root's tree.
  bool is_root() const;

  static void reflect(Reflect<Canvas>& r);
  /// Every live canvas in creation order (inactive ones too).
  static const std::vector<Canvas*>& all();
};

class UIRect : public Component {
 public:
  glm::vec2 anchor_min{0.5f};          ///< Share of the parent rect, (0, 0) top-left. [Limit: 0..1]
  glm::vec2 anchor_max{0.5f};          ///< Share of the parent rect. [Limit: 0..1, >= anchor_min]
  glm::vec2 pivot{0.5f};               ///< Point of this rect that is placed and scaled about. [Limit: 0..1]
  glm::vec2 anchored_position{0.0f};   ///< Canvas units from the anchor point to the pivot (y down).
  glm::vec2 size_delta{100.0f, 100.0f};///< Canvas units added to the anchored size (the size when anchors meet).
  /// Not mirrored, nor anything under it, when the layout is right to left.
  bool keep_left_to_right = false;

  /// This object's rectangle on the screen now.
  ScreenRect screen_rect() const;
  /// Stretches over the parent with the given margins (canvas units), a common panel set-up.
  void stretch(float left = 0.0f, float top = 0.0f, float right = 0.0f, float bottom = 0.0f);

  static void reflect(Reflect<UIRect>& r);
};

/// Rectangle of `rect` inside `parent` (pixels) at canvas scale `scale`, with `local_scale`
/// applied about the pivot. Pure, so layout can be tested and benchmarked alone.
ScreenRect layout(const UIRect& rect, const ScreenRect& parent, float scale, glm::vec2 local_scale = glm::vec2(1.0f));

/// `rect` mirrored left to right inside `parent`.
ScreenRect mirrored_in(const ScreenRect& rect, const ScreenRect& parent);

/// True when `object` is drawn mirrored: the layout is right to left and neither it nor an
/// object above it keeps left to right.
bool is_mirrored(const SceneObject& object);

/// The screen rectangle of any object: a root canvas covers the screen, a UIRect is laid out
/// in its parent's rectangle, any other object takes its parent's (the screen at the top).
ScreenRect rect_of(const SceneObject& object);
/// The scale factor of the root canvas above `object`, or 1 outside any canvas.
float canvas_scale_of(const SceneObject& object);

}  // namespace hf::ui
