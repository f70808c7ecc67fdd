/*
 * Each frame's touches are scaled to drawable pixels and passed to pointer(), and a touch it
 * accepts on its first phase is claimed under one fixed owner address.
 */
#include "platform/ui/touch_feed.h"

#include <utility>

#include "platform/ui/ui.h"

namespace hf::ui {

namespace {

PointerPhase pointer_phase(TouchPhase p) {
  switch (p) {
    case TouchPhase::kBegan: return PointerPhase::kDown;
    case TouchPhase::kMoved:
    case TouchPhase::kStationary: return PointerPhase::kMove;
    case TouchPhase::kEnded: return PointerPhase::kUp;
    case TouchPhase::kCancelled: return PointerPhase::kCancel;
  }
  return PointerPhase::kCancel;
}

// The owner the widgets claim touches under: only its address matters.
const int kWidgetsOwner = 0;

}  // namespace

void feed_touches(Input& in, float pixel_scale) {
  for (const Touch& t : in.touches()) {
    // A resting finger has nothing new to report, so pointer() never hears of it.
    if (t.phase == TouchPhase::kStationary) continue;
    const glm::vec2 at = in.to_top_left(t.position) * pixel_scale;
    if (pointer(t.id, at, pointer_phase(t.phase)) && t.phase == TouchPhase::kBegan) in.claim_touch(t.id, &kWidgetsOwner);
  }
}

int install_touch_feed(Input& in, std::function<float()> pixel_scale) {
  // An empty function counts as a scale of 1, which is what the default argument gives.
  return in.add_frame_listener([scale = std::move(pixel_scale)](Input& now) { feed_touches(now, scale ? scale() : 1.0f); });
}

}  // namespace hf::ui
