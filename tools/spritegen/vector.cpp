/*
 * Builds shapes and paints as closures over their parameters, then evaluates them once per pixel
 * when an image is filled or clipped. Combinators such as `unite` and `turned` wrap other distance
 * functions, so a compound shape is a tree of calls walked for each pixel. `fill` turns distance
 * into coverage and blends the straight-alpha paint into premultiplied pixels, so later fills lie
 * over earlier ones.
 */
#include "vector.h"

#include <algorithm>
#include <cmath>

namespace spritegen {

namespace {
constexpr float kPi = 3.14159265358979f;
}

Sdf circle(glm::vec2 c, float r) {
  return [c, r](glm::vec2 p) { return glm::length(p - c) - r; };
}

Sdf ellipse(glm::vec2 c, glm::vec2 r) {
  // A close approximation of the true distance (exact on the axes), plenty for a 1 px edge.
  return [c, r](glm::vec2 p) {
    const glm::vec2 q = p - c;
    const float k0 = glm::length(q / r);
    const float k1 = glm::length(q / (r * r));
    // At the centre both lengths are zero and the formula would be 0 / 0; the nearest edge lies at
    // the smaller radius.
    if (k1 <= 0.0f) return -std::min(r.x, r.y);
    return k0 * (k0 - 1.0f) / k1;
  };
}

Sdf rounded_box(glm::vec2 c, glm::vec2 half, float radius) {
  return [c, half, radius](glm::vec2 p) {
    // `q` is measured from the inner box whose corners are the centres of the rounding arcs. With
    // half (10, 5) and radius 2, a point 12 to the right of centre gives q = (4, -3) and 4 + 0 - 2
    // = 2 pixels outside; the centre gives (-8, -3) and -3 - 2 = -5.
    const glm::vec2 q = glm::abs(p - c) - half + radius;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
  };
}

// Tracks the smallest squared distance to an edge, leaving one square root for the end. The sign
// flips for each edge crossed by a horizontal ray from the point, so an odd count means inside and
// the winding doesn't matter.
Sdf polygon(std::vector<glm::vec2> v) {
  return [v = std::move(v)](glm::vec2 p) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      const glm::vec2 e = v[j] - v[i], w = p - v[i];
      const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
      d = std::min(d, glm::dot(b, b));
      // One end is tested with >= and the other with <, so a vertex level with the point isn't
      // counted for both of its edges.
      const bool c0 = p.y >= v[i].y, c1 = p.y < v[j].y, c2 = e.x * w.y > e.y * w.x;
      if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
    }
    return s * std::sqrt(d);
  };
}

Sdf capsule(glm::vec2 a, glm::vec2 b, float r) {
  return [a, b, r](glm::vec2 p) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
  };
}

// Outer and inner points alternate, so 5 tips make 10 vertices 36 degrees apart. Negating the
// cosine puts angle zero at the top, as y runs down.
Sdf star(glm::vec2 c, float outer, float inner, int points, float turn_degrees) {
  std::vector<glm::vec2> v;
  const float turn = turn_degrees * kPi / 180.0f;
  for (int i = 0; i < points * 2; ++i) {
    const float a = turn + kPi * static_cast<float>(i) / static_cast<float>(points);
    const float r = (i % 2 == 0) ? outer : inner;
    v.push_back(c + glm::vec2(std::sin(a), -std::cos(a)) * r);
  }
  return polygon(std::move(v));
}

Sdf unite(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](glm::vec2 p) { return std::min(a(p), b(p)); };
}
Sdf subtract(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](glm::vec2 p) { return std::max(a(p), -b(p)); };
}
Sdf intersect(Sdf a, Sdf b) {
  return [a = std::move(a), b = std::move(b)](glm::vec2 p) { return std::max(a(p), b(p)); };
}
Sdf grown(Sdf s, float by) {
  return [s = std::move(s), by](glm::vec2 p) { return s(p) - by; };
}
Sdf edge_band(Sdf s, float width) {
  return [s = std::move(s), width](glm::vec2 p) { return std::abs(s(p)) - width * 0.5f; };
}
Sdf moved(Sdf s, glm::vec2 offset) {
  return [s = std::move(s), offset](glm::vec2 p) { return s(p - offset); };
}
Sdf turned(Sdf s, glm::vec2 pivot, float degrees) {
  // The sample point is turned backwards by the angle, which makes the shape appear turned
  // forwards. Sine and cosine are worked out once here, not per pixel.
  const float a = -degrees * kPi / 180.0f, c = std::cos(a), sn = std::sin(a);
  return [s = std::move(s), pivot, c, sn](glm::vec2 p) {
    const glm::vec2 q = p - pivot;
    return s(pivot + glm::vec2(c * q.x - sn * q.y, sn * q.x + c * q.y));
  };
}

Paint solid(glm::vec4 color) {
  return [color](glm::vec2) { return color; };
}
Paint linear(glm::vec2 p0, glm::vec2 p1, glm::vec4 c0, glm::vec4 c1) {
  const glm::vec2 d = p1 - p0;
  // Keeps the division defined when p0 equals p1; the whole paint is then c0.
  const float len2 = std::max(glm::dot(d, d), 1e-6f);
  return [=](glm::vec2 p) { return glm::mix(c0, c1, std::clamp(glm::dot(p - p0, d) / len2, 0.0f, 1.0f)); };
}
Paint radial(glm::vec2 c, float r, glm::vec4 c0, glm::vec4 c1) {
  return [=](glm::vec2 p) { return glm::mix(c0, c1, std::clamp(glm::length(p - c) / r, 0.0f, 1.0f)); };
}

void fill(Image& img, const Sdf& shape, const Paint& paint, float softness) {
  const float inv = 1.0f / std::max(softness, 1e-3f);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // The ramp is centred on the edge, half inside and half outside. At softness 4, a point 1
      // pixel outside gets 0.5 - 0.25 = 0.25 coverage, and it reaches zero 2 pixels out.
      const float cov = std::clamp(0.5f - shape(p) * inv, 0.0f, 1.0f);
      if (cov <= 0.0f) continue;
      const glm::vec4 c = paint(p);
      const float a = c.a * cov;
      glm::vec4& d = img.at(x, y);
      d = glm::vec4(glm::vec3(c) * a, a) + d * (1.0f - a);
    }
  }
}

void fill(Image& img, const Sdf& shape, glm::vec4 color, float softness) { fill(img, shape, solid(color), softness); }

Image coverage(int width, int height, const Sdf& shape, float softness) {
  Image out(width, height);
  fill(out, shape, glm::vec4(1.0f), softness);
  return out;
}

// Scales all four channels together, which keeps the pixels premultiplied.
void clip(Image& img, const Sdf& shape) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.at(x, y) *= std::clamp(0.5f - shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}), 0.0f, 1.0f);
}

}  // namespace spritegen
