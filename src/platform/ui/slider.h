#pragma once
// Draggable values. A Slider maps a finger's position along its rectangle to a value between
// min and max (the settings' sensitivity); a ScrollBar holds a 0..1 value and a handle whose
// length is its size (the helicopter's altitude lever). Both move optional child rectangles to
// show the value, by anchors, so the images on those children draw it with no extra code.

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/signal.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"

namespace hf::ui {

class Slider : public Selectable {
 public:
  float min_value = 0.0f;    ///< Value at the start of the track.
  float max_value = 1.0f;    ///< Value at the end of the track.
  bool whole_numbers = false;///< Values are rounded to whole numbers.
  Direction direction = Direction::kLeftToRight;
  Ref<UIRect> fill_rect;     ///< Optional: stretched from the start of the track to the value.
  Ref<UIRect> handle_rect;   ///< Optional: placed at the value.
  std::vector<ValueBinding> on_value_changed;  ///< Fired with the new value (a float) on every change.

  float value() const { return value_; }
  /// Clamps (and rounds when whole_numbers); fires on_value_changed when the value changed.
  void set_value(float v);
  void set_value_without_notify(float v);
  /// 0 at min, 1 at max.
  float normalized_value() const;
  void set_normalized_value(float n);
  SignalId add_listener(std::function<void(float)> fn) { return listeners_.connect(std::move(fn)); }
  void remove_listener(SignalId id) { listeners_.disconnect(id); }

  void pointer_down(const PointerEvent& e) override;
  void pointer_move(const PointerEvent& e) override;
  static void reflect(Reflect<Slider>& r);

 protected:
  void on_created() override;
  // A change that destroys its own slider calls no listener after that.
  void on_destroyed() override { listeners_.disconnect_all(); }

 private:
  float constrain(float v) const;
  void apply(float v, bool notify);
  void update_visuals();
  float value_ = 0.0f;
  Signal<float> listeners_;
};

class ScrollBar : public Selectable {
 public:
  Direction direction = Direction::kLeftToRight;
  Ref<UIRect> handle_rect;  ///< Optional: spans `size` of the track at the value.
  std::vector<ValueBinding> on_value_changed;  ///< Fired with the new value (a float) on every change.

  /// Handle position along the track. [Limit: 0..1]
  float value() const { return value_; }
  void set_value(float v);
  void set_value_without_notify(float v);
  /// Handle length as a share of the track. [Limit: 0..1]
  float size() const { return size_; }
  void set_size(float s);

  void pointer_down(const PointerEvent& e) override;
  void pointer_move(const PointerEvent& e) override;
  static void reflect(Reflect<ScrollBar>& r);

 protected:
  void on_created() override;

 private:
  void apply(float v, bool notify);
  void update_visuals();
  float value_from(const PointerEvent& e) const;
  float value_ = 0.0f;
  float size_ = 0.2f;
  float grab_offset_ = 0.0f;  ///< Pixels between the finger and the handle centre when grabbed.
};

/// Distance of `p` along `r` in the direction values grow, and the track length, in pixels.
std::pair<float, float> along_track(const ScreenRect& r, glm::vec2 p, Direction d);
/// The way `d` runs on the screen for a track on `track`: a mirrored layout turns the
/// horizontal directions round (the fill and handle follow by the layout's mirroring).
Direction on_screen(Direction d, const SceneObject& track);
/// Sets `rect`'s anchors to span [lo, hi] of its parent along `d` (0 = track start).
void set_track_span(UIRect& rect, Direction d, float lo, float hi);

}  // namespace hf::ui

HF_ENUM_NAMES(hf::ui::Direction, {"left_to_right", 0}, {"right_to_left", 1}, {"bottom_to_top", 2},
              {"top_to_bottom", 3});
