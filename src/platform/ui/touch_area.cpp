/*
 * Tracks one finger per area and passes its events to listeners. The first finger down owns the
 * area until it lifts or the area is disabled; moves and releases of others do not reach the
 * listeners. Each area also enters itself in a shared list for its lifetime.
 */
#include "platform/ui/touch_area.h"

#include <algorithm>

#include "platform/ui/canvas.h"

namespace hf::ui {

namespace {
std::vector<TouchArea*>& area_registry() {
  static std::vector<TouchArea*> areas;
  return areas;
}

glm::vec2 anchor_share(TouchAnchor a) {
  const int i = static_cast<int>(a);
  // The enum's values run row by row in threes, so 5 gives column 2 and row 1, a share of (1,
  // 0.5).
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}
}  // namespace

TouchArea::TouchArea() { area_registry().push_back(this); }

TouchArea::~TouchArea() {
  auto& all = area_registry();
  // The list holds raw pointers, so an area must leave it before it dies; std::remove keeps the
  // others in creation order.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<TouchArea*>& TouchArea::all() { return area_registry(); }

void TouchArea::set_screen_rect(const ScreenRect& rect, TouchAnchor anchor) { placed_ = std::make_pair(rect, anchor); }

std::optional<ScreenRect> TouchArea::placed_rect() const {
  if (!placed_) return std::nullopt;
  const auto& [r, anchor] = *placed_;
  const glm::vec2 share = anchor_share(anchor);
  const glm::vec2 screen = screen_size();
  // Worked out on each call, so it follows a change of screen size. With a right anchor, width
  // 200, x -20 and a screen 1000 wide, the left edge is 800 - 20 = 780.
  return ScreenRect{share.x * (screen.x - r.width) + r.x, share.y * (screen.y - r.height) + r.y, r.width, r.height};
}

ScreenRect TouchArea::hit_rect(const ScreenRect& laid_out) const {
  if (auto placed = placed_rect()) return *placed;
  return laid_out;
}

glm::vec2 smoothed_drag_step(const ScreenRect& area, glm::vec2 finger, glm::vec2& trail) {
  if (!area.contains(finger)) {
    trail = finger;
    return glm::vec2(0.0f);
  }
  const glm::vec2 drag = finger - trail;
  // A finger resting 8 pixels from the trail yields 8, then 4, then 2, so the result depends on
  // how often this is called.
  trail += drag * 0.5f;
  return drag;
}

glm::vec2 TouchArea::smoothed_drag() {
  if (!finger_) return glm::vec2(0.0f);
  return smoothed_drag_step(hit_rect(rect_of(object())), position_, trail_);
}

void TouchArea::notify(const PointerEvent& e) {
  if (!destroyed()) listeners_.emit(e);
}

void TouchArea::pointer_down(const PointerEvent& e) {
  // A second finger landing on an area already held is still routed here, but the area keeps
  // following the first one, as a look pad should.
  const bool first = !finger_;
  if (first) {
    finger_ = e.pointer;
    position_ = start_ = trail_ = e.position;
  }
  const Ref<Component> self(this);
  Selectable::pointer_down(e);
  if (first && self.alive() && !destroyed()) notify(e);
}

void TouchArea::pointer_move(const PointerEvent& e) {
  // An empty finger_ equals no id, so moves with no owner are dropped too.
  if (finger_ != e.pointer) return;
  position_ = e.position;
  notify(e);
}

void TouchArea::pointer_up(const PointerEvent& e, bool inside) {
  const bool mine = finger_ == e.pointer;
  if (mine) {
    position_ = e.position;
    // Cleared before any callback runs, so on_up bindings and listeners already see the area as
    // untouched.
    finger_.reset();
  }
  const Ref<Component> self(this);
  Selectable::pointer_up(e, inside);
  if (mine && self.alive() && !destroyed()) notify(e);
}

void TouchArea::on_disabled() {
  Selectable::on_disabled();
  // Listeners get no event for this, and the finger's later release no longer matches.
  finger_.reset();
}

void TouchArea::reflect(Reflect<TouchArea>& r) { r.inherit<Selectable>(); }

}  // namespace hf::ui
