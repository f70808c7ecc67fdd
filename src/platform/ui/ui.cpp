/*
 * Turns the active canvases into two things: the widget a point on the screen belongs to, and the
 * list of commands to draw. Both come from the same walk, so what is drawn last is also what is
 * touched first. A press runs through pointer(), which hit-tests it, stores the widget in a slot
 * under the pointer's id and sends later moves and the release to that widget, wherever the finger
 * has gone. The slots, the focus listener and the open drop-down are shared state that reset()
 * clears or notifies. click() goes the same way with an id of its own.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>


namespace hf::ui {

namespace {

// One finger that is down. The position is the last one reported, from which the next delta is
// taken, and the handler stays the widget first pressed until the release.
struct PointerSlot {
  int id = 0;
  bool used = false;
  glm::vec2 position{0.0f};
  Ref<Selectable> handler;  ///< Null when the press landed on something that only blocks.
};

std::array<PointerSlot, kMaxPointers> g_slots;
FocusListener* g_focus_listener = nullptr;

// What a component is to the widget layer. Every instance of one registered type answers the
// same, so the answer is worked out once per type: a dynamic_cast per component per frame was
// half the cost of a draw list.
enum KindFlags : uint8_t { kIsGraphic = 1, kIsRect = 2, kIsSelectable = 4, kIsImage = 8, kIsText = 16 };

// Looks the type up by address in a list that gains one entry per type, and tries the casts only
// on a miss. Flags add up: an Image is a Graphic too, so it carries at least 1 + 8 = 9.
uint8_t kind_of(Component& c) {
  static std::vector<std::pair<const TypeInfo*, uint8_t>> known;
  const TypeInfo* type = &c.type();
  for (const auto& [t, flags] : known)
    if (t == type) return flags;
  uint8_t flags = 0;
  if (dynamic_cast<Graphic*>(&c) != nullptr) flags |= kIsGraphic;
  if (dynamic_cast<UIRect*>(&c) != nullptr) flags |= kIsRect;
  if (dynamic_cast<Selectable*>(&c) != nullptr) flags |= kIsSelectable;
  if (dynamic_cast<Image*>(&c) != nullptr) flags |= kIsImage;
  if (dynamic_cast<Text*>(&c) != nullptr) flags |= kIsText;
  known.emplace_back(type, flags);
  return flags;
}

/// What one object brings to layout, drawing and touches.
struct Parts {
  UIRect* rect = nullptr;
  Selectable* selectable = nullptr;  ///< First enabled one.
  bool has_graphic = false;
  bool mirrored = false;  ///< Laid out mirrored for a right-to-left language (canvas.h).
};

// The first rectangle counts even when disabled, a selectable only when enabled. has_graphic is
// set by disabled graphics as well, so callers must still check enabled() on the graphic they use.
Parts parts_of(const SceneObject& o) {
  Parts parts;
  for (const auto& owned : o.components()) {
    Component* c = owned.get();
    if (c->destroyed()) continue;
    const uint8_t kind = kind_of(*c);
    if (kind & kIsGraphic) parts.has_graphic = true;
    if ((kind & kIsRect) && parts.rect == nullptr) parts.rect = static_cast<UIRect*>(c);
    if ((kind & kIsSelectable) && parts.selectable == nullptr && c->enabled()) parts.selectable = static_cast<Selectable*>(c);
  }
  return parts;
}

/// The component as a T when it is one (by kind_of), else null.
template <class T>
T* as(const std::unique_ptr<Component>& owned, uint8_t flag) {
  Component* c = owned.get();
  return !c->destroyed() && (kind_of(*c) & flag) ? static_cast<T*>(c) : nullptr;
}

/// Pre-order over the active tree below a root canvas: parents before children, siblings in
/// order, which is both the draw order and (reversed) the touch order.
template <class Visit>
void walk(SceneObject& o, const ScreenRect& outer, float scale, bool canvas_root, bool mirrored, Visit& visit) {
  Parts parts = parts_of(o);
  ScreenRect r = outer;
  if (!canvas_root && parts.rect != nullptr) {
    const glm::vec3& s = o.transform().local_scale();
    r = layout(*parts.rect, outer, scale, {s.x, s.y});
    // Once a rectangle opts out, its whole subtree stays left to right, because the cleared flag
    // is what the children receive.
    mirrored = mirrored && !parts.rect->keep_left_to_right;
    if (mirrored) r = mirrored_in(r, outer);
  }
  parts.mirrored = mirrored;
  visit(o, r, scale, parts);
  for (Transform* child : o.transform().children()) {
    SceneObject& c = child->object();
    if (c.active_self() && !c.destroyed()) walk(c, r, scale, false, mirrored, visit);
  }
}

/// Active root canvases, lowest sort order first; equal orders keep creation order.
const std::vector<Canvas*>& sorted_roots() {
  // One shared vector, cleared on each call. A second walk started inside a visitor would empty
  // the list the outer loop is still reading, so visitors must not hit-test.
  static std::vector<Canvas*> roots;
  roots.clear();
  for (Canvas* c : Canvas::all())
    if (c->active_and_enabled() && c->is_root()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  return roots;
}

template <class Visit>
void walk_canvases(Visit& visit) {
  const bool mirrored = layout_right_to_left();
  for (Canvas* c : sorted_roots()) walk(c->object(), safe_rect(), c->scale_factor(), true, mirrored, visit);
}

Selectable* enabled_selectable(const SceneObject& o) {
  for (const auto& owned : o.components())
    if (auto* s = as<Selectable>(owned, kIsSelectable); s && s->enabled()) return s;
  return nullptr;
}

bool catches_touch(const SceneObject& o) {
  for (const auto& owned : o.components())
    if (auto* g = as<Graphic>(owned, kIsGraphic); g && g->enabled() && g->raycast_target) return true;
  return false;
}

bool under_canvas(const SceneObject& o) {
  for (const SceneObject* p = &o; p != nullptr; p = p->parent())
    if (p->get_component<Canvas>() != nullptr) return true;
  return false;
}

struct Hit {
  SceneObject* object = nullptr;
  Selectable* handler = nullptr;
};

// Each match overwrites the one before, so the last object in draw order, the top-most, remains. A
// press on a label that catches touches finds the label as object and its button as handler.
Hit hit_test(glm::vec2 p) {
  Hit hit;
  auto visit = [&](SceneObject& o, const ScreenRect& r, float, const Parts& parts) {
    if (parts.selectable != nullptr && parts.selectable->hit_rect(r).contains(p)) hit.object = &o;
    else if (parts.has_graphic && r.contains(p) && catches_touch(o)) hit.object = &o;
  };
  walk_canvases(visit);
  if (hit.object == nullptr) {
    const auto& areas = TouchArea::all();
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
      TouchArea* a = *it;
      // Areas below a canvas belong to the walk above; testing them again here would let them be
      // hit though their canvas is disabled.
      if (!a->active_and_enabled() || under_canvas(a->object())) continue;
      if (a->hit_rect(rect_of(a->object())).contains(p)) {
        hit.object = &a->object();
        break;
      }
    }
  }
  // Climbing stops at the first enabled widget, interactable or not, so a greyed-out button keeps
  // the press from a widget above it.
  for (SceneObject* o = hit.object; o != nullptr && hit.handler == nullptr; o = o->parent())
    hit.handler = enabled_selectable(*o);
  return hit;
}

// A command laid out left to right, turned to read from the right: flat bars cut from the
// right edge, text aligned to the other side, pictures of directions flipped.
void mirror_command(DrawCommand& d, const ScreenRect& laid_out, bool flip_picture) {
  switch (d.kind) {
    case DrawKind::kRect:
      d.rect = mirrored_in(d.rect, laid_out);
      break;
    case DrawKind::kImage:
      d.fill_from_right = d.fill_method == FillMethod::kHorizontal;
      d.flip_x = flip_picture;
      break;
    case DrawKind::kText:
      // The else matters: two separate tests would turn left into right and straight back. Centred
      // text is left as it is.
      if (d.align == TextAlign::kLeft) d.align = TextAlign::kRight;
      else if (d.align == TextAlign::kRight) d.align = TextAlign::kLeft;
      break;
  }
}

PointerEvent event_for(const Selectable& s, int id, PointerPhase phase, glm::vec2 position, glm::vec2 delta) {
  return PointerEvent{id, phase, position, delta, s.hit_rect(rect_of(s.object()))};
}

PointerSlot* find_slot(int id) {
  for (auto& s : g_slots)
    if (s.used && s.id == id) return &s;
  return nullptr;
}

PointerSlot* claim_slot(int id, glm::vec2 position) {
  for (auto& s : g_slots)
    if (!s.used) {
      s = PointerSlot{id, true, position, {}};
      return &s;
    }
  spdlog::warn("ui: more than {} pointers down at once; pointer {} is ignored", kMaxPointers, id);
  return nullptr;
}

void release(PointerSlot& slot, glm::vec2 position, PointerPhase phase) {
  Selectable* s = slot.handler.get();
  const glm::vec2 delta = position - slot.position;
  const int id = slot.id;
  // Free the slot first: the widget's handlers may start a new press with the same finger.
  slot = PointerSlot{};
  if (s == nullptr || !s->active_and_enabled()) return;
  // Lifting counts as inside only if a fresh hit test still finds the same widget, so sliding off
  // a button or covering it meanwhile gives no click. A cancel is never inside.
  const bool inside = phase == PointerPhase::kUp && hit_test(position).handler == s;
  s->pointer_up(event_for(*s, id, phase, position, delta), inside);
}

}  // namespace

bool pointer(int id, glm::vec2 position, PointerPhase phase) {
  PointerSlot* slot = find_slot(id);
  switch (phase) {
    case PointerPhase::kDown: {
      if (slot != nullptr) release(*slot, position, PointerPhase::kCancel);  // its up was lost
      if (g_focus_listener != nullptr) g_focus_listener->pointer_down(id);
      if (Dropdown* open = Dropdown::current_open()) {
        // The open list takes the press wherever it lands. The slot has no handler, so the
        // following move and up are accepted but reach no widget.
        claim_slot(id, position);
        open->list_tap(position);
        return true;
      }
      const Hit hit = hit_test(position);
      if (hit.object == nullptr) return false;
      slot = claim_slot(id, position);
      // The press is swallowed although no widget gets it: a panel's background, a greyed-out
      // button, or no slot left. In the last case later moves of this id return false.
      if (slot == nullptr || hit.handler == nullptr || !hit.handler->interactable) return true;
      slot->handler = Ref<Selectable>(hit.handler);
      hit.handler->pointer_down(event_for(*hit.handler, id, phase, position, glm::vec2(0.0f)));
      return true;
    }
    case PointerPhase::kMove: {
      if (slot == nullptr) return false;
      // Deltas run from event to event, not from the press: x going 100, 112, 115 gives 12, then
      // 3.
      const glm::vec2 delta = position - slot->position;
      slot->position = position;
      Selectable* s = slot->handler.get();
      if (s != nullptr && s->active_and_enabled()) s->pointer_move(event_for(*s, id, phase, position, delta));
      return true;
    }
    case PointerPhase::kUp:
    case PointerPhase::kCancel:
      if (slot == nullptr) return false;
      release(*slot, position, phase);
      return true;
  }
  return false;
}

SceneObject* object_at(glm::vec2 position) {
  if (Dropdown* open = Dropdown::current_open()) return &open->object();
  return hit_test(position).object;
}

Selectable* selectable_at(glm::vec2 position) { return hit_test(position).handler; }

std::vector<ReachableWidget> reachable_widgets() {
  std::vector<ReachableWidget> found;
  const ScreenRect screen = screen_rect();
  auto visit = [&](SceneObject&, const ScreenRect& r, float, const Parts& parts) {
    Selectable* s = parts.selectable;
    if (s == nullptr || !s->interactable || dynamic_cast<TouchArea*>(s) != nullptr) return;
    const ScreenRect hit = s->hit_rect(r);
    // The centre decides: a widget partly off the screen is kept if its middle is still on it. An
    // empty rectangle is dropped here, since contains() counts edges as inside and would accept
    // its centre.
    if (hit.width <= 0.0f || hit.height <= 0.0f || !screen.contains(hit.center())) return;
    found.push_back({s, hit});
  };
  walk_canvases(visit);
  // Only now, once the walk is over: a hit test walks the canvases itself.
  std::erase_if(found, [](const ReachableWidget& w) { return hit_test(w.rect.center()).handler != w.widget; });
  return found;
}

ClickResult click(SceneObject& object) {
  Selectable* s = nullptr;
  // Takes the first pressable component even if it is disabled, so the result can say kInactive
  // instead of kNoWidget. The checks then run from the widget outward, and the first that fails
  // names the reason.
  for (const auto& owned : object.components())
    if (auto* found = as<Selectable>(owned, kIsSelectable)) {
      s = found;
      break;
    }
  const std::string path = object.path();
  if (s == nullptr) return {ClickStatus::kNoWidget, path + " has no button or other pressable widget"};
  if (!s->active_and_enabled()) return {ClickStatus::kInactive, path + " is not active"};
  if (!s->interactable) return {ClickStatus::kNotInteractable, path + " is not interactable"};
  const glm::vec2 centre = s->hit_rect(rect_of(object)).center();
  if (!screen_rect().contains(centre))
    return {ClickStatus::kOffScreen, fmt::format("{} is off the screen (centre at {}, {})", path, centre.x, centre.y)};
  if (Dropdown* open = Dropdown::current_open())
    return {ClickStatus::kCovered, fmt::format("{} is covered by the open list of {}", path, open->object().path())};
  const Hit hit = hit_test(centre);
  // Handlers are compared, not objects, so a label lying over its own button does not count as
  // cover.
  if (hit.handler != s) {
    const std::string by = hit.object ? hit.object->path() : std::string("nothing that takes touches");
    return {ClickStatus::kCovered, fmt::format("{} is covered at its centre by {}", path, by)};
  }
  pointer(kScriptedPointer, centre, PointerPhase::kDown);
  pointer(kScriptedPointer, centre, PointerPhase::kUp);
  return {};
}

ClickResult click(std::string_view path) {
  Engine* engine = Engine::current_or_null();
  SceneObject* o = engine ? engine->find_path(path) : nullptr;
  if (o == nullptr) return {ClickStatus::kNotFound, fmt::format("no object at '{}'", path)};
  return click(*o);
}

void collect_draw_list(DrawList& out) {
  out.clear();
  auto visit = [&out](SceneObject& o, const ScreenRect& r, float scale, const Parts& parts) {
    if (!parts.has_graphic) return;
    // The tint and state sprite come from the object's own enabled widget, not from one above it,
    // and are offered to every graphic on the object.
    const glm::vec4 tint = parts.selectable ? parts.selectable->tint() : glm::vec4(1.0f);
    const std::string* state_sprite = parts.selectable ? &parts.selectable->state_sprite() : nullptr;
    for (const auto& owned : o.components()) {
      auto* g = as<Graphic>(owned, kIsGraphic);
      if (g == nullptr || !g->enabled()) continue;
      // An index, because appending may move the vector's storage. Everything from here to the end
      // was added by this graphic.
      const size_t first = out.size();
      g->append_draw(out, r, tint, scale);
      const uint8_t kind = kind_of(*g);
      const Image* image = (kind & kIsImage) ? static_cast<const Image*>(g) : nullptr;
      // Only pictures and texts turn round: a graphic that draws its own picture (the minimap)
      // keeps it as it is, wherever the layout puts it.
      const bool turns = parts.mirrored && (image != nullptr || (kind & kIsText));
      for (size_t i = first; i < out.size(); ++i) {
        DrawCommand& d = out[i];
        // Flat rectangles have no sprite to swap, so only kImage commands take the state's
        // picture; an empty name keeps the image's own.
        if (image != nullptr && d.kind == DrawKind::kImage && state_sprite != nullptr && !state_sprite->empty())
          d.sprite = *state_sprite;
        if (turns) mirror_command(d, r, image != nullptr && image->mirror_with_layout);
      }
    }
  };
  walk_canvases(visit);
  // Appended last so they lie on top: first the open list, then whatever the focus draws over it.
  if (const Dropdown* open = Dropdown::current_open()) open->append_list_draw(out);
  if (g_focus_listener != nullptr) g_focus_listener->append_draw(out);
}

DrawList collect_draw_list() {
  DrawList out;
  collect_draw_list(out);
  return out;
}

void set_focus_listener(FocusListener* listener) { g_focus_listener = listener; }

void reset() {
  // Widgets under a finger get no pointer_up; the press is simply forgotten.
  g_slots.fill(PointerSlot{});
  set_layout_right_to_left(false);
  if (g_focus_listener != nullptr) g_focus_listener->reset();
  if (Dropdown* open = Dropdown::current_open()) open->close_list();
}

}  // namespace hf::ui
