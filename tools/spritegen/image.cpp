/*
 * Provides the pixel work on premultiplied images: sampling, colour conversion, layering, tinting,
 * outline and blur layers, and saving as PNG. The layer functions return new images and leave
 * their source alone, while composite changes its destination in place. Pixels stay premultiplied
 * through all of these steps, so scaling a whole pixel fades it correctly, and only write_png
 * divides the alpha back out.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace spritegen {

namespace {

// stb's own deflate searches harder at higher levels; the pictures are small, so the extra
// time is nothing and the committed files shrink by a tenth.
constexpr int kPngCompression = 12;

}  // namespace

// Taking off 0.5 puts pixel centres on whole numbers: p.x = 1.0 becomes 0.5 and blends pixels 0
// and 1 equally. The floor matters left of the first centre, where p.x = 0.25 gives x0 = -1 and fx
// = 0.75; a plain cast would round to 0.
glm::vec4 Image::sample(glm::vec2 p) const {
  const glm::vec2 q = p - 0.5f;
  const int x0 = static_cast<int>(std::floor(q.x)), y0 = static_cast<int>(std::floor(q.y));
  const float fx = q.x - static_cast<float>(x0), fy = q.y - static_cast<float>(y0);
  auto get = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0.0f);
    return at(x, y);
  };
  return glm::mix(glm::mix(get(x0, y0), get(x0 + 1, y0), fx), glm::mix(get(x0, y0 + 1), get(x0 + 1, y0 + 1), fx), fy);
}

float to_linear(float s) {
  return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}

// The clamp clips light brighter than 1, which sunlit renders can produce, before the curve is
// applied.
float to_srgb(float l) {
  l = std::clamp(l, 0.0f, 1.0f);
  return l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
}

glm::vec3 to_linear(glm::vec3 s) { return {to_linear(s.r), to_linear(s.g), to_linear(s.b)}; }
glm::vec3 to_srgb(glm::vec3 l) { return {to_srgb(l.r), to_srgb(l.g), to_srgb(l.b)}; }

glm::vec4 hex(uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

void composite(Image& dst, const Image& src, glm::vec2 at, float scale, float opacity) {
  // With no scaling and a whole-pixel offset, pixels are copied directly and stay exact. Otherwise
  // an offset of 10.5 makes column 10 sample the source at 0.0, half outside it, so the edge comes
  // out half transparent.
  const bool exact = scale == 1.0f && at.x == std::floor(at.x) && at.y == std::floor(at.y);
  const int x0 = std::max(0, static_cast<int>(std::floor(at.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(at.y)));
  const int x1 = std::min(dst.width, static_cast<int>(std::ceil(at.x + static_cast<float>(src.width) * scale)));
  const int y1 = std::min(dst.height, static_cast<int>(std::ceil(at.y + static_cast<float>(src.height) * scale)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      glm::vec4 s;
      if (exact) {
        const int sx = x - static_cast<int>(at.x), sy = y - static_cast<int>(at.y);
        if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
        s = src.at(sx, sy);
      } else {
        s = src.sample((glm::vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f - at) / scale);
      }
      s *= opacity;
      glm::vec4& d = dst.at(x, y);
      // This form of "over" needs a premultiplied source; s.rgb is not multiplied by s.a again.
      d = s + d * (1.0f - s.a);
    }
  }
}

Image tinted(const Image& src, glm::vec4 tint) {
  Image out = src;
  // Colour is scaled by both the tint's colour and its alpha, so the result stays premultiplied.
  for (glm::vec4& p : out.px) p = glm::vec4(glm::vec3(p) * glm::vec3(tint), p.a) * tint.a;
  return out;
}

// Each output pixel takes the largest weighted alpha within reach. With radius 2 the weight is 1
// up to distance 1.5, 0.5 at 2 and 0 from 2.5. The result keeps the source's size, so a spread
// past the border is cut off; leave room around the shape.
Image spread(const Image& src, float radius, glm::vec4 color) {
  Image out(src.width, src.height);
  const int r = static_cast<int>(std::ceil(radius + 1.0f));
  std::vector<float> alpha(out.px.size(), 0.0f);
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      float best = 0.0f;
      for (int dy = -r; dy <= r && best < 1.0f; ++dy) {
        const int sy = y + dy;
        if (sy < 0 || sy >= src.height) continue;
        for (int dx = -r; dx <= r; ++dx) {
          const int sx = x + dx;
          if (sx < 0 || sx >= src.width) continue;
          const float a = src.at(sx, sy).a;
          // The weight is at most 1, so this neighbour cannot raise the best value and the square
          // root is skipped.
          if (a <= best) continue;
          // The disc's rim is one pixel of soft edge, so the outline is as smooth as the shape.
          const float w = std::clamp(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
          best = std::max(best, a * w);
        }
      }
      alpha[static_cast<size_t>(y) * static_cast<size_t>(src.width) + static_cast<size_t>(x)] = best;
    }
  }
  for (size_t i = 0; i < out.px.size(); ++i) out.px[i] = glm::vec4(glm::vec3(color), 1.0f) * (color.a * alpha[i]);
  return out;
}

Image blurred(const Image& src, int radius) {
  if (radius <= 0) return src;
  Image a = src, b(src.width, src.height);
  const float inv = 1.0f / static_cast<float>(2 * radius + 1);
  auto pass = [&](const Image& in, Image& out, bool horizontal) {
    const int n = horizontal ? in.width : in.height, lines = horizontal ? in.height : in.width;
    for (int l = 0; l < lines; ++l) {
      auto get = [&](int i) {
        if (i < 0 || i >= n) return glm::vec4(0.0f);
        return horizontal ? in.at(i, l) : in.at(l, i);
      };
      glm::vec4 sum(0.0f);
      for (int i = -radius; i <= radius; ++i) sum += get(i);
      for (int i = 0; i < n; ++i) {
        (horizontal ? out.at(i, l) : out.at(l, i)) = sum * inv;
        // Slides the window one pixel by adding the entering value and dropping the leaving one,
        // so the cost per pixel does not grow with the radius.
        sum += get(i + radius + 1) - get(i - radius);
      }
    }
  };
  // Each round goes from a to b and back, so the finished picture is in a.
  for (int k = 0; k < 3; ++k) {
    pass(a, b, true);
    pass(b, a, false);
  }
  return a;
}

std::string write_png(const Image& img, const std::string& path) {
  std::vector<unsigned char> bytes(img.px.size() * 4);
  for (size_t i = 0; i < img.px.size(); ++i) {
    const glm::vec4 p = glm::clamp(img.px[i], 0.0f, 1.0f);
    const int a = static_cast<int>(std::lround(p.a * 255.0f));
    // Past this test p.a is at least about 0.5 / 255, so the division below never meets zero.
    if (a == 0) continue;  // already zero
    const glm::vec3 straight = glm::clamp(glm::vec3(p) / p.a, 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) bytes[i * 4 + static_cast<size_t>(c)] = static_cast<unsigned char>(std::lround(straight[c] * 255.0f));
    bytes[i * 4 + 3] = static_cast<unsigned char>(a);
  }
  stbi_write_png_compression_level = kPngCompression;
  if (stbi_write_png(path.c_str(), img.width, img.height, 4, bytes.data(), img.width * 4) == 0)
    return "stb_image_write could not write " + path;
  return {};
}

}  // namespace spritegen
