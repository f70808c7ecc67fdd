#pragma once
// The generator's picture: floating-point RGBA, premultiplied, colour channels sRGB-encoded
// (the space a designer blends in and the space the PNG stores). Everything the recipes draw,
// 2D shapes, text and 3D renders, meets here and is composited with "over".

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace spritegen {

struct Image {
  int width = 0;                ///< Pixels. [Limit: >= 0]
  int height = 0;               ///< Pixels. [Limit: >= 0]
  std::vector<glm::vec4> px;    ///< Premultiplied sRGB RGBA, top row first. [Limit: 0..1 each]

  Image() = default;
  Image(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * static_cast<size_t>(h), glm::vec4(0.0f)) {}

  glm::vec4& at(int x, int y) { return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  const glm::vec4& at(int x, int y) const {
    return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  /// Bilinear sample at a pixel-space position (pixel centres at +0.5); outside is transparent.
  glm::vec4 sample(glm::vec2 p) const;
};

/// sRGB <-> linear for one channel. [Limit: 0..1]
float to_linear(float srgb);
float to_srgb(float linear);
glm::vec3 to_linear(glm::vec3 srgb);
glm::vec3 to_srgb(glm::vec3 linear);

/// 0xRRGGBB as straight sRGB with the given alpha.
glm::vec4 hex(uint32_t rgb, float alpha = 1.0f);

/// Puts `src` over `dst` with its top-left corner at `at` (pixels, may be fractional: the source
/// is then resampled bilinearly), scaled by `scale`, its alpha multiplied by `opacity`.
void composite(Image& dst, const Image& src, glm::vec2 at, float scale = 1.0f, float opacity = 1.0f);

/// Multiplies every pixel's colour by `tint` (straight sRGB; its alpha scales the alpha).
Image tinted(const Image& src, glm::vec4 tint);

/// The alpha of `src`, spread outward by `radius` pixels with a soft edge: an outline or glow
/// layer to put behind the picture, in `color`.
Image spread(const Image& src, float radius, glm::vec4 color);

/// A blurred copy (separable box blur run three times, close to a Gaussian of that radius).
Image blurred(const Image& src, int radius);

/// Writes an 8-bit straight-alpha PNG. Fully transparent pixels are stored as 0,0,0,0 so the
/// bytes depend only on what shows. Empty string on success, else why it failed.
std::string write_png(const Image& img, const std::string& path);

}  // namespace spritegen
