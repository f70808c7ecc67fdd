/*
 * Turns anchors, canvas scale and reading direction into pixel rectangles for the widget tree.
 * Screen size, safe insets and direction are state shared across this code, and no rectangle is
 * stored, so the next query after a setter sees the new layout. rect_of first climbs to the
 * topmost Canvas for the scale, then recurses up to the root canvas and lays out a UIRect per
 * level on the way back down.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hf::ui {

namespace {

// A desktop window's first size; phones and the headless frontend set their own at start.
constexpr glm::vec2 kDefaultScreen{1280.0f, 720.0f};
// Below a pixel the canvas maths would divide by nothing.
constexpr float kMinScreenSide = 1.0f;

glm::vec2 g_screen = kDefaultScreen;
SafeInsets g_insets;
bool g_right_to_left = false;

std::vector<Canvas*>& canvas_registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// `mirrored` says whether the object lies in a mirrored part of the tree, as ui.cpp's walk
// works it out from the top. Only canvases mirror: a touch area placed outside every canvas
// (the look area) keeps its side.
ScreenRect rect_with_scale(const SceneObject& o, float scale, bool& mirrored) {
  // A root canvas ends the climb: its own UIRect and local scale, and everything above it, have no
  // effect on the result. A nested canvas fails this test and is handled like other objects.
  if (const Canvas* c = o.get_component<Canvas>(); c != nullptr && c->is_root()) {
    mirrored = g_right_to_left;
    return safe_rect();
  }
  const SceneObject* parent = o.parent();
  mirrored = false;
  // The parent goes first because this call also sets `mirrored`, which the code below reads and
  // may clear for this object and its subtree.
  const ScreenRect outer = parent ? rect_with_scale(*parent, scale, mirrored) : safe_rect();
  if (const UIRect* r = o.get_component<UIRect>()) {
    const glm::vec3& s = o.transform().local_scale();
    mirrored = mirrored && !r->keep_left_to_right;
    const ScreenRect laid = layout(*r, outer, scale, {s.x, s.y});
    return mirrored ? mirrored_in(laid, outer) : laid;
  }
  return outer;
}

}  // namespace

// The x is the alignment point (left edge, centre or right edge) with no line width subtracted,
// while y is the top of the block. A block taller than the rectangle overflows it: 30 in 20,
// centred, starts 5 above.
glm::vec2 text_origin(const DrawCommand& text, float block_height) {
  const ScreenRect& r = text.rect;
  glm::vec2 p{r.x, r.y};
  if (text.align == TextAlign::kCenter) p.x = r.x + r.width * 0.5f;
  if (text.align == TextAlign::kRight) p.x = r.x + r.width;
  if (text.vertical_align == VerticalAlign::kMiddle) p.y = r.y + (r.height - block_height) * 0.5f;
  if (text.vertical_align == VerticalAlign::kBottom) p.y = r.y + r.height - block_height;
  return p;
}

void set_screen_size(int width, int height) {
  g_screen = {std::max(static_cast<float>(width), kMinScreenSide), std::max(static_cast<float>(height), kMinScreenSide)};
}

glm::vec2 screen_size() { return g_screen; }

void set_layout_right_to_left(bool right_to_left) { g_right_to_left = right_to_left; }
bool layout_right_to_left() { return g_right_to_left; }

// The gap on the left becomes the gap on the right: in a parent at 100, 400 wide, a rect at 120,
// 50 wide, moves to 430 and ends 20 short of 500.
ScreenRect mirrored_in(const ScreenRect& rect, const ScreenRect& parent) {
  ScreenRect r = rect;
  r.x = parent.x + parent.width - (rect.x - parent.x) - rect.width;
  return r;
}
ScreenRect screen_rect() { return {0.0f, 0.0f, g_screen.x, g_screen.y}; }

void set_safe_insets(const SafeInsets& insets) {
  g_insets = {std::max(insets.left, 0.0f), std::max(insets.top, 0.0f), std::max(insets.right, 0.0f),
              std::max(insets.bottom, 0.0f)};
}

SafeInsets safe_insets() { return g_insets; }

ScreenRect safe_rect() {
  // Insets are set apart from the screen size (each by its own event), so they are fitted here:
  // whatever they say, the canvases keep at least a pixel each way.
  auto fit = [](float lo, float hi, float side) {
    const float covered = lo + hi;
    const float room = side - kMinScreenSide;
    if (covered <= room) return std::pair{lo, side - covered};
    // Both insets shrink by one factor, which keeps their proportion: 60 and 90 on a side of 100
    // must fit in 99, so the factor is 0.66, the start 39.6 and the length 1.
    const float share = covered > 0.0f ? std::max(room, 0.0f) / covered : 0.0f;
    return std::pair{lo * share, std::max(side - covered * share, kMinScreenSide)};
  };
  const auto [x, width] = fit(g_insets.left, g_insets.right, g_screen.x);
  const auto [y, height] = fit(g_insets.top, g_insets.bottom, g_screen.y);
  return {x, y, width, height};
}

// ---- Canvas

Canvas::Canvas() { canvas_registry().push_back(this); }

// The registry holds raw pointers, so a canvas must leave it here; erasing keeps the rest in
// creation order.
Canvas::~Canvas() {
  auto& all = canvas_registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Canvas*>& Canvas::all() { return canvas_registry(); }

float Canvas::scale_factor() const {
  const glm::vec2 ref = glm::max(reference_resolution, glm::vec2(kMinScreenSide));
  const ScreenRect safe = safe_rect();
  const float by_width = std::log2(safe.width / ref.x);
  const float by_height = std::log2(safe.height / ref.y);
  // Blending logarithms makes opposite changes cancel: twice the width and half the height give 1
  // at a match of 0.5, where a plain average would give 1.25.
  return std::exp2(glm::mix(by_width, by_height, std::clamp(match_width_or_height, 0.0f, 1.0f)));
}

bool Canvas::is_root() const {
  for (const SceneObject* p = object().parent(); p != nullptr; p = p->parent())
    if (p->get_component<Canvas>() != nullptr) return false;
  return true;
}

void Canvas::reflect(Reflect<Canvas>& r) {
  r.field("reference_resolution", &Canvas::reference_resolution)
      .field("match_width_or_height", &Canvas::match_width_or_height)
      .field("sort_order", &Canvas::sort_order);
}

// ---- UIRect

ScreenRect layout(const UIRect& rect, const ScreenRect& parent, float scale, glm::vec2 local_scale) {
  const glm::vec2 parent_min{parent.x, parent.y};
  const glm::vec2 parent_size{parent.width, parent.height};
  const glm::vec2 lo = parent_min + rect.anchor_min * parent_size;
  const glm::vec2 hi = parent_min + rect.anchor_max * parent_size;
  const glm::vec2 size = glm::max((hi - lo) + rect.size_delta * scale, glm::vec2(0.0f));
  const glm::vec2 pivot_at = lo + (hi - lo) * rect.pivot + rect.anchored_position * scale;
  const glm::vec2 scaled = size * glm::abs(local_scale);
  // Subtracting the scaled size keeps the pivot still: 100 wide at local scale 2, pivot 0.5 at x
  // 200, runs from 100 to 300.
  const glm::vec2 min = pivot_at - rect.pivot * scaled;
  return {min.x, min.y, scaled.x, scaled.y};
}

ScreenRect UIRect::screen_rect() const { return rect_of(object()); }

// Half the margin difference shifts the centred pivot: margins 30 and 10 in a parent 400 wide at
// scale 1 give a width of 360 centred on 210, so 30 to 390.
void UIRect::stretch(float left, float top, float right, float bottom) {
  anchor_min = glm::vec2(0.0f);
  anchor_max = glm::vec2(1.0f);
  pivot = glm::vec2(0.5f);
  size_delta = {-(left + right), -(top + bottom)};
  anchored_position = {(left - right) * 0.5f, (top - bottom) * 0.5f};
}

void UIRect::reflect(Reflect<UIRect>& r) {
  r.field("anchor_min", &UIRect::anchor_min)
      .field("anchor_max", &UIRect::anchor_max)
      .field("pivot", &UIRect::pivot)
      .field("anchored_position", &UIRect::anchored_position)
      .field("size_delta", &UIRect::size_delta)
      .field("keep_left_to_right", &UIRect::keep_left_to_right);
}

float canvas_scale_of(const SceneObject& object) {
  const Canvas* root = nullptr;
  // Overwriting `root` at each hit leaves the topmost canvas, so a nested canvas's own reference
  // resolution has no effect.
  for (const SceneObject* o = &object; o != nullptr; o = o->parent())
    if (const Canvas* c = o->get_component<Canvas>()) root = c;
  return root ? root->scale_factor() : 1.0f;
}

ScreenRect rect_of(const SceneObject& object) {
  bool mirrored = false;
  return rect_with_scale(object, canvas_scale_of(object), mirrored);
}

bool is_mirrored(const SceneObject& object) {
  if (!g_right_to_left) return false;
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (const UIRect* r = o->get_component<UIRect>(); r != nullptr && r->keep_left_to_right) return false;
    if (const Canvas* c = o->get_component<Canvas>(); c != nullptr && c->is_root()) return true;
  }
  return false;
}

}  // namespace hf::ui
