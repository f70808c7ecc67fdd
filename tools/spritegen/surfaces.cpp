// Textures laid over models by a material (the scenes' MaterialLibrary): the guiding arrow's
// chevrons and the two looks of a level's trees. A texture multiplies the model's own colours
// texel by texel, so the tree looks are light tints around white.

#include <cmath>
#include <cstdint>

#include "recipes.h"
#include "vector.h"

namespace spritegen {

namespace {

// Small, as a texture is baked into a model one face per texel.
constexpr int kArrowWidth = 16, kArrowHeight = 8;
constexpr int kTreeSide = 16;

// Two chevrons pointing along the picture's width: the arrow's material scrolls them that way.
Made arrow_chevrons(Context&) {
  Image img(kArrowWidth, kArrowHeight);
  fill(img, rounded_box({kArrowWidth * 0.5f, kArrowHeight * 0.5f}, {kArrowWidth * 0.5f, kArrowHeight * 0.5f}, 0.0f),
       hex(0x2E3524));
  for (int k = 0; k < 2; ++k) {
    const float x = 2.0f + 8.0f * static_cast<float>(k);
    fill(img, polygon({{x, 0.5f}, {x + 2.5f, 0.5f}, {x + 5.5f, 4.0f}, {x + 2.5f, 7.5f}, {x, 7.5f}, {x + 3.0f, 4.0f}}),
         hex(0xF2C14E));
  }
  return {std::move(img), {}};
}

// A fixed scatter of lighter and darker texels (a small integer hash: no random source, so the
// bytes never change).
float dapple(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFu) / 255.0f;
}

Made leaves(glm::vec3 base, float spread) {
  Image img(kTreeSide, kTreeSide);
  for (int y = 0; y < kTreeSide; ++y)
    for (int x = 0; x < kTreeSide; ++x) {
      const float shade = 1.0f - spread + 2.0f * spread * dapple(x, y);
      img.at(x, y) = glm::vec4(glm::clamp(base * shade, 0.0f, 1.0f), 1.0f);
    }
  return {std::move(img), {}};
}

}  // namespace

std::vector<Recipe> surface_recipes() {
  return {
      {"arrow_chevrons", arrow_chevrons},
      // Spring: the trees' own greens, gently dappled.
      {"trees_spring", [](Context&) { return leaves({1.0f, 1.0f, 0.96f}, 0.08f); }},
      // The dry season: warmer, yellowed, more uneven.
      {"trees_dry", [](Context&) { return leaves({1.0f, 0.80f, 0.52f}, 0.14f); }},
  };
}

}  // namespace spritegen
