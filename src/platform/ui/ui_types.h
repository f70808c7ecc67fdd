#pragma once
// Plain data of the widget layer: screen rectangles, alignment and fill enums, pointer phases and
// the draw commands a frame of UI turns into. Nothing here knows about scene objects beyond a
// pointer to the object a command came from, so the renderer glue can include it freely.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace hf {
class SceneObject;
}

namespace hf::ui {

/// A rectangle in screen pixels, origin at the top-left corner, y growing downward (the same
/// convention as the renderer and as touch positions).
struct ScreenRect {
  float x = 0.0f;       ///< Pixels from the left edge.
  float y = 0.0f;       ///< Pixels from the top edge.
  float width = 0.0f;   ///< Pixels. [Limit: >= 0]
  float height = 0.0f;  ///< Pixels. [Limit: >= 0]

  /// Edges count as inside, so a tap on the last pixel column still hits.
  bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

enum class TextAlign : int32_t { kLeft = 0, kCenter = 1, kRight = 2 };
enum class VerticalAlign : int32_t { kTop = 0, kMiddle = 1, kBottom = 2 };

/// What a text too wide for its rectangle does. Captions are written in seven languages and a
/// French or Arabic one is often half again as long as the English it was laid out for.
enum class TextOverflow : int32_t {
  kOverflow = 0,  ///< Drawn at its size, spilling past the rectangle.
  kShrink = 1,    ///< One line, drawn smaller until it fits the width.
  kWrap = 2,      ///< Broken into lines at the width while the rectangle has room for them, then smaller.
};

/// How a partly filled image is cut (health bars, loaders, cool-down rings).
enum class FillMethod : int32_t {
  kHorizontal = 0,  ///< Fills from the left edge.
  kVertical = 1,    ///< Fills from the bottom edge.
  kRadial = 2,      ///< Fills clockwise from twelve o'clock around the centre.
};

/// Which way a slider or scroll bar grows as its value rises.
enum class Direction : int32_t { kLeftToRight = 0, kRightToLeft = 1, kBottomToTop = 2, kTopToBottom = 3 };

enum class PointerPhase : int32_t { kDown = 0, kMove = 1, kUp = 2, kCancel = 3 };

enum class DrawKind : uint8_t {
  kRect,   ///< A flat coloured rectangle (an image without a sprite, a drop-down row); fill already cut.
  kImage,  ///< A sprite, tinted and possibly partly filled.
  kText,   ///< A string laid into a rectangle.
};

/// One thing to draw. Strings are views into the widgets that made them: use the list in the
/// frame it was collected, before game code changes the widgets again.
struct DrawCommand {
  DrawKind kind = DrawKind::kRect;
  ScreenRect rect;                 ///< Where, in screen pixels.
  glm::vec4 color{1.0f};           ///< Straight-alpha RGBA 0..1, fades and button tints applied.
  std::string_view sprite;         ///< kImage: sprite name; empty is a plain white picture (a flat radial fill).
  float fill = 1.0f;               ///< kImage: share shown. [Limit: 0..1]
  FillMethod fill_method = FillMethod::kHorizontal;  ///< kImage: how the share is cut.
  std::string_view text;           ///< kText: UTF-8, as stored (shaping is the locale layer's job).
  float font_size = 0.0f;          ///< kText: pixels, canvas scale applied. [Limit: > 0]
  TextAlign align = TextAlign::kLeft;               ///< kText: horizontal placement in `rect`.
  VerticalAlign vertical_align = VerticalAlign::kTop;  ///< kText: vertical placement in `rect`.
  std::string_view font_family;    ///< kText: family hint; empty lets the renderer pick by script.
  bool right_to_left = false;      ///< kText: the string reads right to left (Arabic).
  TextOverflow overflow = TextOverflow::kWrap;  ///< kText: what it does when wider than `rect`.
  float scale = 1.0f;              ///< Screen pixels per canvas unit of its canvas (nine-slice borders). [Limit: > 0]
  bool flip_x = false;             ///< kImage: the picture is drawn mirrored left to right.
  bool fill_from_right = false;    ///< kImage: a horizontal fill grows from the right edge (mirrored layout).
  const SceneObject* source = nullptr;  ///< The object that drew it (tests, debug overlay).
};

using DrawList = std::vector<DrawCommand>;

/// Where the renderer should put a text block of `block_height` pixels (its measured height):
/// the top of the first line, at the left end, centre or right end as `align` says.
glm::vec2 text_origin(const DrawCommand& text, float block_height);

}  // namespace hf::ui
