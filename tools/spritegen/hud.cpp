// The in-level HUD's pictures: the telescopic sight, the hit marker, the damage flashes and the
// small icons beside the HUD's counters. They are drawn in white and light greys where the HUD
// tints them (the hit marker turns red for a kill), and all carry a dark keyline so they read
// on sky, grass and rock alike.

#include <algorithm>
#include <cmath>
#include <string>

#include "recipes.h"
#include "vector.h"

namespace spritegen {

namespace {

const glm::vec4 kKeyline = hex(0x101410, 0.75f);
const glm::vec4 kWhite = hex(0xFFFFFF);

float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The sight: black all round a round lens, a thin reticle with heavy posts from the rim that
// stop short of the centre, and mil dots along the fine lines. The HUD stretches it over the
// screen's height and fills the sides black.
Made scope() {
  constexpr int kSide = 720;
  const glm::vec2 c(kSide * 0.5f);
  const float r = kSide * 0.49f;
  Image img(kSide, kSide);
  fill(img, subtract(rounded_box(c, c + 2.0f, 0.0f), circle(c, r)), hex(0x000000));
  // The lens darkens towards its rim, as a real eyepiece does.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - c) / r;
      if (d >= 1.0f) continue;
      const float a = 0.7f * smooth(0.78f, 1.0f, d);
      glm::vec4& px = img.at(x, y);
      px = px * (1.0f - a) + glm::vec4(0.0f, 0.0f, 0.0f, a);
    }
  const glm::vec4 ink = hex(0x050505, 0.95f);
  const float fine = 1.3f, post = 5.0f, gap = r * 0.22f;
  fill(img, capsule({c.x - r, c.y}, {c.x + r, c.y}, fine), ink);
  fill(img, capsule({c.x, c.y - r}, {c.x, c.y + r}, fine), ink);
  fill(img, capsule({c.x - r, c.y}, {c.x - gap, c.y}, post), ink);
  fill(img, capsule({c.x + gap, c.y}, {c.x + r, c.y}, post), ink);
  fill(img, capsule({c.x, c.y + gap}, {c.x, c.y + r}, post), ink);
  for (int i = 1; i <= 4; ++i) {
    const float step = gap * static_cast<float>(i) / 5.0f;
    for (float s : {-1.0f, 1.0f}) {
      fill(img, circle({c.x + s * step, c.y}, 2.4f), ink);
      fill(img, circle({c.x, c.y + s * step}, 2.4f), ink);
    }
  }
  fill(img, circle(c, 1.8f), hex(0xC81E14));
  return {std::move(img), {}};
}

// Four short strokes round the crosshair's centre, leaving it clear.
Made hit_marker() {
  Image img(64, 64);
  const glm::vec2 c(32.0f);
  const Sdf strokes = unite(unite(capsule(c + glm::vec2(-9.0f), c + glm::vec2(-22.0f), 2.6f),
                                  capsule(c + glm::vec2(9.0f), c + glm::vec2(22.0f), 2.6f)),
                            unite(capsule(c + glm::vec2(9.0f, -9.0f), c + glm::vec2(22.0f, -22.0f), 2.6f),
                                  capsule(c + glm::vec2(-9.0f, 9.0f), c + glm::vec2(-22.0f, 22.0f), 2.6f)));
  fill(img, grown(strokes, 1.6f), kKeyline);
  fill(img, strokes, kWhite);
  return {std::move(img), {}};
}

// A red rim closing in from the screen's edges, with blots of blood that differ per picture so
// a run of hits does not show the same flash twice. Square: the HUD stretches it to the screen.
Made damage_flash(int variant) {
  constexpr int kSide = 384;
  const glm::vec2 c(kSide * 0.5f);
  Image img(kSide, kSide);
  const glm::vec3 red(0.62f, 0.02f, 0.0f);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const glm::vec2 p = (glm::vec2(x + 0.5f, y + 0.5f) - c) / c;
      const float d = std::max(std::abs(p.x), std::abs(p.y)) * 0.55f + glm::length(p) * 0.45f;
      const float a = 0.75f * smooth(0.6f, 1.1f, d);
      img.at(x, y) = glm::vec4(red * a, a);
    }
  // Blots along the rim: their places come from a small fixed sequence, shifted per variant.
  uint32_t state = 2654435761u * static_cast<uint32_t>(variant + 1);
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 9; ++i) {
    const float along = next() * 4.0f;
    const int side = static_cast<int>(along);
    const float t = along - static_cast<float>(side);
    const float in = 0.02f + next() * 0.1f;
    glm::vec2 at;
    switch (side) {
      case 0: at = {t, in}; break;
      case 1: at = {1.0f - in, t}; break;
      case 2: at = {1.0f - t, 1.0f - in}; break;
      default: at = {in, 1.0f - t}; break;
    }
    const float radius = kSide * (0.03f + next() * 0.05f);
    const glm::vec2 centre = at * static_cast<float>(kSide);
    fill(img, circle(centre, radius), hex(0x6E0600, 0.85f), radius * 0.5f);
    for (int k = 0; k < 3; ++k)
      fill(img, circle(centre + glm::vec2(next() - 0.5f, next() - 0.5f) * radius * 3.0f, radius * (0.2f + next() * 0.25f)),
           hex(0x7A0800, 0.8f), 1.5f);
  }
  return {std::move(img), {}};
}

// A stopwatch: the countdown.
Made icon_clock() {
  Image img(64, 64);
  const glm::vec2 c(32.0f, 35.0f);
  const Sdf watch = unite(circle(c, 23.0f), rounded_box({32.0f, 8.0f}, {5.0f, 4.0f}, 1.5f));
  fill(img, grown(watch, 2.0f), kKeyline);
  fill(img, watch, kWhite);
  fill(img, edge_band(circle(c, 20.0f), 2.0f), hex(0x6A6E6A));
  fill(img, capsule(c, c + glm::vec2(0.0f, -15.0f), 2.4f), hex(0x1A1E1A));
  fill(img, capsule(c, c + glm::vec2(10.0f, 4.0f), 2.4f), hex(0xC81E14));
  fill(img, circle(c, 3.0f), hex(0x1A1E1A));
  return {std::move(img), {}};
}

// Two rifle cartridges: the rounds in hand.
Made icon_ammo() {
  Image img(64, 64);
  Sdf rounds = nullptr;
  for (float x : {22.0f, 42.0f}) {
    const Sdf shell = rounded_box({x, 40.0f}, {7.0f, 17.0f}, 2.0f);
    const Sdf tip = unite(circle({x, 20.0f}, 7.0f), rounded_box({x, 25.0f}, {7.0f, 5.0f}, 0.0f));
    const Sdf one = unite(shell, tip);
    rounds = rounds ? unite(rounds, one) : one;
  }
  fill(img, grown(rounds, 2.0f), kKeyline);
  for (float x : {22.0f, 42.0f}) {
    fill(img, rounded_box({x, 40.0f}, {7.0f, 17.0f}, 2.0f), linear({x - 7.0f, 0.0f}, {x + 7.0f, 0.0f}, hex(0xF4D27A), hex(0xB98A2E)));
    fill(img, unite(circle({x, 20.0f}, 7.0f), rounded_box({x, 25.0f}, {7.0f, 5.0f}, 0.0f)),
         linear({x - 7.0f, 0.0f}, {x + 7.0f, 0.0f}, hex(0xD9A070), hex(0x8E5A2E)));
    fill(img, rounded_box({x, 52.0f}, {7.5f, 2.0f}, 0.5f), hex(0x8E6A26));
  }
  return {std::move(img), {}};
}

// A paw print: the animals brought down.
Made icon_kills() {
  Image img(64, 64);
  const Sdf pad = unite(ellipse({32.0f, 42.0f}, {13.0f, 11.0f}), ellipse({32.0f, 49.0f}, {9.0f, 6.0f}));
  Sdf paw = pad;
  const glm::vec2 toes[] = {{14.0f, 28.0f}, {24.0f, 17.0f}, {40.0f, 17.0f}, {50.0f, 28.0f}};
  for (const glm::vec2& t : toes) paw = unite(paw, ellipse(t, {5.5f, 7.0f}));
  fill(img, grown(paw, 2.0f), kKeyline);
  fill(img, paw, kWhite);
  return {std::move(img), {}};
}

}  // namespace

std::vector<Recipe> hud_recipes() {
  std::vector<Recipe> out;
  out.push_back({"scope", [](Context&) { return scope(); }});
  out.push_back({"hit_marker", [](Context&) { return hit_marker(); }});
  for (int i = 0; i < 3; ++i)
    out.push_back({"damage_flash_" + std::to_string(i), [i](Context&) { return damage_flash(i); }});
  out.push_back({"icon_clock", [](Context&) { return icon_clock(); }});
  out.push_back({"icon_ammo", [](Context&) { return icon_ammo(); }});
  out.push_back({"icon_kills", [](Context&) { return icon_kills(); }});
  return out;
}

}  // namespace spritegen
