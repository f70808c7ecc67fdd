#include "platform/ui/focus.h"

#include <cmath>
#include <limits>
#include <optional>

#include "platform/ui/slider.h"
#include "platform/ui/ui.h"

namespace hf::ui {

namespace {

// The highlight: a frame this many pixels thick just outside the widget, in a warm yellow that
// reads on the dark panels and on the bright sky alike.
constexpr float kFrameThickness = 4.0f;
constexpr glm::vec4 kFrameColour{1.0f, 0.84f, 0.2f, 1.0f};
// Sideways distance counts this much more than distance along the move, so the widget straight
// in the asked direction wins over a nearer one off to the side.
constexpr float kSidewaysWeight = 2.0f;

Ref<Selectable> g_focus;
bool g_pressed = false;  ///< The focus pointer is down on the focused widget.

std::optional<ReachableWidget> find_reachable(const Selectable* s) {
  if (s == nullptr) return std::nullopt;
  for (const ReachableWidget& w : reachable_widgets())
    if (w.widget == s) return w;
  return std::nullopt;
}

glm::vec2 direction_of(FocusMove m) {
  switch (m) {
    case FocusMove::kUp: return {0.0f, -1.0f};
    case FocusMove::kDown: return {0.0f, 1.0f};
    case FocusMove::kLeft: return {-1.0f, 0.0f};
    case FocusMove::kRight: return {1.0f, 0.0f};
  }
  return {0.0f, 0.0f};
}

Selectable* first_in_reading_order(const std::vector<ReachableWidget>& all) {
  const ReachableWidget* best = nullptr;
  for (const ReachableWidget& w : all) {
    const glm::vec2 c = w.rect.center();
    if (best == nullptr || c.y < best->rect.center().y - 1.0f ||
        (std::fabs(c.y - best->rect.center().y) <= 1.0f && c.x < best->rect.center().x))
      best = &w;
  }
  return best != nullptr ? best->widget : nullptr;
}

/// The share of a track a nudge in `m` moves a value by: + up the values, - down, 0 when the
/// move is across the track.
float nudge_for(Direction d, FocusMove m) {
  switch (d) {
    case Direction::kLeftToRight: return m == FocusMove::kRight ? 1.0f : m == FocusMove::kLeft ? -1.0f : 0.0f;
    case Direction::kRightToLeft: return m == FocusMove::kLeft ? 1.0f : m == FocusMove::kRight ? -1.0f : 0.0f;
    case Direction::kBottomToTop: return m == FocusMove::kUp ? 1.0f : m == FocusMove::kDown ? -1.0f : 0.0f;
    case Direction::kTopToBottom: return m == FocusMove::kDown ? 1.0f : m == FocusMove::kUp ? -1.0f : 0.0f;
  }
  return 0.0f;
}

/// A focused slider or scroll bar takes a move along its track. True when it did.
bool nudge(Selectable& s, FocusMove m) {
  if (auto* slider = dynamic_cast<Slider*>(&s)) {
    const float share = nudge_for(slider->direction, m);
    if (share == 0.0f) return false;
    slider->set_normalized_value(slider->normalized_value() + share * kFocusSliderStep);
    return true;
  }
  if (auto* bar = dynamic_cast<ScrollBar*>(&s)) {
    const float share = nudge_for(bar->direction, m);
    if (share == 0.0f) return false;
    bar->set_value(bar->value() + share * kFocusSliderStep);
    return true;
  }
  return false;
}

/// A press in progress is let go where it is, as a finger slid off the side would be: no click.
void cancel_press() {
  if (!g_pressed) return;
  g_pressed = false;
  if (Selectable* s = g_focus.get()) pointer(kFocusPointer, rect_of(s->object()).center(), PointerPhase::kCancel);
  else pointer(kFocusPointer, glm::vec2(-1.0f), PointerPhase::kCancel);
}

bool is_track(const Selectable& s) {
  return dynamic_cast<const Slider*>(&s) != nullptr || dynamic_cast<const ScrollBar*>(&s) != nullptr;
}

class DispatchHooks final : public FocusListener {
 public:
  void pointer_down(int id) override {
    if (id != kFocusPointer) clear_focus();  // the player has taken up a finger or the mouse
  }
  void append_draw(DrawList& out) override { append_focus_frame(out); }
  void reset() override { clear_focus(); }
};
DispatchHooks g_dispatch_hooks;

}  // namespace

Selectable* focused() {
  Selectable* s = g_focus.get();
  if (s == nullptr || !s->active_and_enabled() || !s->interactable) return nullptr;
  return s;
}

void set_focus(Selectable* widget) {
  set_focus_listener(&g_dispatch_hooks);
  if (widget != g_focus.get()) cancel_press();
  g_focus = widget != nullptr ? Ref<Selectable>(widget) : Ref<Selectable>();
}

void clear_focus() {
  cancel_press();
  g_focus = Ref<Selectable>();
}

Selectable* move_focus(FocusMove m) {
  const std::vector<ReachableWidget> all = reachable_widgets();
  if (all.empty()) {
    clear_focus();
    return nullptr;
  }
  const std::optional<ReachableWidget> from = find_reachable(g_focus.get());
  if (!from) {
    set_focus(first_in_reading_order(all));
    return focused();
  }
  if (nudge(*from->widget, m)) return from->widget;
  const glm::vec2 dir = direction_of(m);
  const glm::vec2 origin = from->rect.center();
  const ReachableWidget* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (const ReachableWidget& w : all) {
    if (w.widget == from->widget) continue;
    const glm::vec2 d = w.rect.center() - origin;
    const float along = glm::dot(d, dir);
    if (along <= 0.5f) continue;
    const float sideways = std::fabs(d.x * dir.y - d.y * dir.x);
    const float score = along + kSidewaysWeight * sideways;
    if (score < best_score) {
      best_score = score;
      best = &w;
    }
  }
  if (best != nullptr) set_focus(best->widget);
  return focused();
}

bool press_focused(bool down) {
  if (down) {
    const std::optional<ReachableWidget> at = find_reachable(g_focus.get());
    if (!at) {
      move_focus(FocusMove::kDown);
      return false;
    }
    // A slider pressed at its centre would jump to its middle value: it is nudged instead.
    if (is_track(*at->widget) || g_pressed) return false;
    g_pressed = true;
    pointer(kFocusPointer, at->rect.center(), PointerPhase::kDown);
    return true;
  }
  if (!g_pressed) return false;
  Selectable* s = g_focus.get();
  if (s == nullptr) {
    cancel_press();
    return false;
  }
  g_pressed = false;
  pointer(kFocusPointer, s->hit_rect(rect_of(s->object())).center(), PointerPhase::kUp);
  return true;
}

void append_focus_frame(DrawList& out) {
  const Selectable* s = focused();
  if (s == nullptr) return;
  const ScreenRect r = s->hit_rect(rect_of(s->object()));
  const float t = kFrameThickness;
  const ScreenRect sides[] = {{r.x - t, r.y - t, r.width + 2.0f * t, t},
                              {r.x - t, r.y + r.height, r.width + 2.0f * t, t},
                              {r.x - t, r.y, t, r.height},
                              {r.x + r.width, r.y, t, r.height}};
  for (const ScreenRect& side : sides) {
    DrawCommand c;
    c.kind = DrawKind::kRect;
    c.rect = side;
    c.color = kFrameColour;
    c.source = &s->object();
    out.push_back(c);
  }
}

}  // namespace hf::ui
