#include "platform/scene_render/nine_slice.h"

#include <algorithm>

namespace hf::scene {

namespace {

// The three spans along one axis: the start border, the stretched middle and the end border,
// in screen pixels and in texture coordinates.
struct Spans {
  float at[4];  ///< Screen edges.
  float uv[4];  ///< Texture edges.
};

Spans spans(float origin, float length, float lo_px, float hi_px, float texture_px, float screen_per_px) {
  float lo = lo_px * screen_per_px;
  float hi = hi_px * screen_per_px;
  if (lo + hi > length && lo + hi > 0.0f) {
    const float share = length / (lo + hi);
    lo *= share;
    hi *= share;
  }
  const float t = std::max(texture_px, 1.0f);
  return {{origin, origin + lo, origin + length - hi, origin + length},
          {0.0f, lo_px / t, 1.0f - hi_px / t, 1.0f}};
}

}  // namespace

int nine_slice(const Rect& rect, glm::ivec2 texture_size, const SliceBorder& slice, float scale, bool flip_x,
               std::array<SliceQuad, 9>& out) {
  if (rect.width <= 0.0f || rect.height <= 0.0f) return 0;
  const glm::vec4 b = glm::max(slice.border, glm::vec4(0.0f));
  const float screen_per_px = scale / std::max(slice.pixels_per_unit, 1e-3f);
  // Flipped, the sprite's right border lands on the rectangle's left.
  const float left = flip_x ? b.z : b.x;
  const float right = flip_x ? b.x : b.z;
  Spans h = spans(rect.x, rect.width, left, right, static_cast<float>(texture_size.x), screen_per_px);
  const Spans v = spans(rect.y, rect.height, b.y, b.w, static_cast<float>(texture_size.y), screen_per_px);
  if (flip_x) {
    const float u[4] = {1.0f, 1.0f - left / std::max(1.0f, static_cast<float>(texture_size.x)),
                        right / std::max(1.0f, static_cast<float>(texture_size.x)), 0.0f};
    std::copy(u, u + 4, h.uv);
  }
  int n = 0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const float w = h.at[col + 1] - h.at[col];
      const float ht = v.at[row + 1] - v.at[row];
      if (w <= 0.0f || ht <= 0.0f) continue;
      out[static_cast<size_t>(n++)] = {{h.at[col], v.at[row], w, ht}, {h.uv[col], v.uv[row], h.uv[col + 1], v.uv[row + 1]}};
    }
  return n;
}

}  // namespace hf::scene
