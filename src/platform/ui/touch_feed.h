#pragma once
// The one way touches reach the widgets, for the window, the headless run and the tests alike:
// each frame the input service's touches go to pointer(), and a touch a widget takes as it
// begins is claimed for the widgets, so the game's own controls (the sticks, the look pads)
// leave that finger alone.

#include <functional>

#include "platform/input/input.h"

namespace hf::ui {

/// Hands this frame's touches of `in` to pointer(); positions are scaled by `pixel_scale` (the
/// drawable pixels a window point covers).
void feed_touches(Input& in, float pixel_scale = 1.0f);

/// Calls feed_touches after every latch of `in`; `pixel_scale` is asked each frame (a window
/// may move to another screen). Returns the listener's id for Input::remove_frame_listener.
int install_touch_feed(Input& in, std::function<float()> pixel_scale = {});

}  // namespace hf::ui
