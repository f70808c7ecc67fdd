#pragma once
// Flat 2D drawing for the interface pictures: shapes are signed distance functions in pixels
// (negative inside), so every edge is anti-aliased by the same rule, outlines and soft shadows
// are an offset or a wider edge of the same shape, and shapes combine by min / max.

#include <functional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "image.h"

namespace spritegen {

/// Signed distance from a pixel-space point (y down) to a shape's edge, in pixels.
using Sdf = std::function<float(glm::vec2)>;
/// Straight-alpha sRGB colour at a pixel-space point.
using Paint = std::function<glm::vec4(glm::vec2)>;

// --- Shapes ----------------------------------------------------------------------------------
Sdf circle(glm::vec2 centre, float radius);
Sdf ellipse(glm::vec2 centre, glm::vec2 radii);
/// Axis-aligned box of half size `half` with corners rounded by `radius`. [Limit: radius <= min(half)]
Sdf rounded_box(glm::vec2 centre, glm::vec2 half, float radius);
/// A closed polygon, either winding, any convexity. [Limit: >= 3 points, no self-crossing]
Sdf polygon(std::vector<glm::vec2> points);
/// A thick line with round ends.
Sdf capsule(glm::vec2 a, glm::vec2 b, float radius);
/// A regular star of `points` tips between the two radii, first tip straight up.
Sdf star(glm::vec2 centre, float outer, float inner, int points, float turn_degrees = 0.0f);

Sdf unite(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
/// Grows (positive) or shrinks (negative) a shape by `by` pixels.
Sdf grown(Sdf s, float by);
/// The band of width `width` centred on the shape's edge.
Sdf edge_band(Sdf s, float width);
/// The shape moved by `offset` pixels.
Sdf moved(Sdf s, glm::vec2 offset);
/// The shape turned by `degrees` (clockwise on screen) about `pivot`.
Sdf turned(Sdf s, glm::vec2 pivot, float degrees);

// --- Paints ----------------------------------------------------------------------------------
Paint solid(glm::vec4 color);
/// From c0 at p0 to c1 at p1, clamped beyond.
Paint linear(glm::vec2 p0, glm::vec2 p1, glm::vec4 c0, glm::vec4 c1);
/// From c0 at the centre to c1 at `radius` and beyond.
Paint radial(glm::vec2 centre, float radius, glm::vec4 c0, glm::vec4 c1);

/// Fills `shape` with `paint` over what the image holds. `softness` is the width of the edge
/// ramp in pixels: 1 is a crisp anti-aliased edge, larger values blur it (soft shadows, glows).
void fill(Image& img, const Sdf& shape, const Paint& paint, float softness = 1.0f);
void fill(Image& img, const Sdf& shape, glm::vec4 color, float softness = 1.0f);

/// A shape's coverage as an image (white, premultiplied), for masks and outlines.
Image coverage(int width, int height, const Sdf& shape, float softness = 1.0f);

/// Keeps only the part of `img` inside `shape` (an anti-aliased cut).
void clip(Image& img, const Sdf& shape);

}  // namespace spritegen
