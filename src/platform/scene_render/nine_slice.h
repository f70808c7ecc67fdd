#pragma once
// Nine-slice pictures: a panel or button drawn from a small sprite at any size. The sprite is
// cut by its border into a 3 x 3 grid; the corners are drawn at their own size, the edges
// stretch along one axis and the middle along both, so round corners stay round at any window
// size and aspect. Pure geometry, tested without a window.

#include <array>

#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace hf::scene {

/// How a sprite is cut. [Limit: border >= 0 each]
struct SliceBorder {
  glm::vec4 border{0.0f};        ///< Left, top, right, bottom: sprite pixels that do not stretch.
  float pixels_per_unit = 1.0f;  ///< Sprite pixels per canvas unit: 2 for pictures drawn at twice the layout's size. [Limit: > 0]
};

struct SliceQuad {
  Rect rect;                ///< Screen pixels.
  glm::vec4 uv{0.0f};       ///< u0, v0, u1, v1 of the sprite.
};

/// The quads that draw a sprite of `texture_size` pixels cut by `slice` over `rect`, at `scale`
/// screen pixels per canvas unit. Borders larger than the rectangle shrink in proportion, so a
/// small bar still shows both round ends. `flip_x` mirrors the picture left to right. Returns
/// the number of quads written (empty cells are left out).
int nine_slice(const Rect& rect, glm::ivec2 texture_size, const SliceBorder& slice, float scale, bool flip_x,
               std::array<SliceQuad, 9>& out);

}  // namespace hf::scene
