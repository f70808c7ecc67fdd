#pragma once
// Rectangles placed in code from a screen corner, shared by the sticks and the touch area.

#include <glm/glm.hpp>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/touch_area.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_types.h"

namespace hf::joystick {

/// `rect` (pixels, y down) offset from `anchor`'s point of a `screen`-sized screen: the
/// rectangle's matching corner sits on that point, so the top-left anchor takes the rectangle
/// unchanged and the bottom-right one with a zero offset sits flush in the bottom-right corner.
inline ui::ScreenRect place_on_screen(const ui::ScreenRect& rect, ui::TouchAnchor anchor, glm::vec2 screen) {
  const int i = static_cast<int>(anchor);
  const glm::vec2 share{static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
  return {share.x * (screen.x - rect.width) + rect.x, share.y * (screen.y - rect.height) + rect.y, rect.width,
          rect.height};
}

/// UI layout pixels per input pixel on each axis. Fingers arrive in window pixels while the UI
/// lays out in drawable pixels, which a high-density screen has more of.
inline glm::vec2 ui_per_input_pixel(const Input& in) {
  const glm::ivec2 size = in.screen_size();
  if (size.x <= 0 || size.y <= 0) return glm::vec2(1.0f);
  return ui::screen_size() / glm::vec2(size);
}

/// The top-most UI object that catches a finger at `top_left` (input pixels, y down), or null.
inline SceneObject* ui_object_at(const Input& in, glm::vec2 top_left) {
  return ui::object_at(top_left * ui_per_input_pixel(in));
}

}  // namespace hf::joystick
