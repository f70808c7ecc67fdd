// Flat vector pictures: coins and coin packs, medikits, rewards, the switches, the
// day and language tiles and the theme's buttons.

#include <algorithm>
#include <cmath>

#include "recipes.h"
#include "vector.h"

namespace spritegen {

namespace {

// The coin pictures are tinted gold by the menus (colour #FFD240), so they are drawn in greys:
// white becomes the bright gold, these darker greys its shaded metal.
constexpr float kCoinLight = 1.0f;
constexpr float kCoinMid = 0.80f;
constexpr float kCoinDark = 0.52f;
constexpr float kCoinEdge = 0.40f;
// The gold the menus tint coins with, used where a coin is drawn already coloured (the reward).
const glm::vec4 kMenuGold = hex(0xFFD240);
// Keyline round the small pictures, the same ink as the 3D icons' outline.
const glm::vec4 kInk = hex(0x3B2A17, 0.85f);

glm::vec4 grey(float v, float a = 1.0f) { return {v, v, v, a}; }

/// A coin seen face on, centre `c`, radius `r`.
void coin_face(Image& img, glm::vec2 c, float r) {
  const glm::vec2 tl = c - r * 0.7f, br = c + r * 0.7f;
  fill(img, circle(c, r), grey(kCoinEdge));
  fill(img, circle(c, r * 0.94f), linear(tl, br, grey(kCoinLight), grey(kCoinDark)));
  fill(img, circle(c, r * 0.74f), linear(tl, br, grey(kCoinDark), grey(kCoinLight)));
  fill(img, circle(c, r * 0.66f), linear(tl, br, grey(0.9f), grey(0.74f)));
  // The star is raised: its lit half faces the light at the top left.
  const Sdf st = star(c, r * 0.46f, r * 0.2f, 5);
  fill(img, moved(st, glm::vec2(r * 0.035f)), grey(kCoinDark));
  fill(img, st, linear(tl, br, grey(kCoinLight), grey(0.85f)));
  fill(img, ellipse(c + glm::vec2(-r * 0.42f, -r * 0.5f), glm::vec2(r * 0.2f, r * 0.09f)), grey(1.0f, 0.7f), 2.0f);
}

/// A coin lying flat, seen from a little above: its top ellipse at `c`, width `r` across.
void coin_flat(Image& img, glm::vec2 c, float r, float thickness) {
  const float ry = r * 0.36f;
  const Sdf side = unite(rounded_box(c + glm::vec2(0.0f, thickness * 0.5f), glm::vec2(r, thickness * 0.5f), 0.0f),
                         ellipse(c + glm::vec2(0.0f, thickness), glm::vec2(r, ry)));
  fill(img, grown(side, 1.0f), grey(kCoinEdge));
  fill(img, side, linear(c - glm::vec2(r, 0.0f), c + glm::vec2(r, 0.0f), grey(kCoinMid), grey(kCoinDark)));
  // Milled edge: a few darker ticks round the rim.
  for (int i = -4; i <= 4; ++i) {
    const float x = c.x + r * 0.2f * static_cast<float>(i);
    const float y = c.y + thickness * 0.5f + ry * std::sqrt(std::max(0.0f, 1.0f - std::pow(0.2f * static_cast<float>(i), 2.0f)));
    fill(img, capsule({x, y - thickness * 0.3f}, {x, y + thickness * 0.3f}, std::max(0.6f, r * 0.025f)), grey(kCoinEdge, 0.6f));
  }
  fill(img, ellipse(c, glm::vec2(r, ry)), grey(kCoinEdge));
  fill(img, ellipse(c, glm::vec2(r * 0.95f, ry * 0.9f)), linear(c - glm::vec2(r, ry), c + glm::vec2(r, ry), grey(kCoinLight), grey(kCoinMid)));
  fill(img, edge_band(ellipse(c, glm::vec2(r * 0.7f, ry * 0.66f)), std::max(1.0f, r * 0.05f)), grey(kCoinDark, 0.8f));
}

/// A stack of `n` flat coins, base at `base` (centre of the lowest coin's bottom edge).
void coin_stack(Image& img, glm::vec2 base, float r, int n, float step) {
  for (int i = 0; i < n; ++i) {
    const float jitter = (i % 3 == 1 ? 1.0f : (i % 3 == 2 ? -0.6f : 0.0f)) * r * 0.05f;
    coin_flat(img, base + glm::vec2(jitter, -step * static_cast<float>(i + 1)), r, step);
  }
}

Made coin() {
  Image img(96, 96);
  coin_face(img, {48.0f, 48.0f}, 44.0f);
  return {std::move(img), {}};
}

Made coin_pack(int size) {
  Image img(192, 192);
  const float r = 30.0f, step = 7.0f;
  switch (size) {
    case 0:  // a handful
      coin_stack(img, {84.0f, 170.0f}, r, 4, step);
      coin_face(img, {132.0f, 132.0f}, 34.0f);
      break;
    case 1:  // two stacks
      coin_stack(img, {62.0f, 172.0f}, r, 5, step);
      coin_stack(img, {126.0f, 176.0f}, r, 8, step);
      coin_face(img, {96.0f, 142.0f}, 32.0f);
      break;
    case 2:  // three stacks
      coin_stack(img, {96.0f, 150.0f}, r, 10, step);
      coin_stack(img, {52.0f, 176.0f}, r, 6, step);
      coin_stack(img, {140.0f, 178.0f}, r, 8, step);
      coin_face(img, {100.0f, 150.0f}, 30.0f);
      break;
    default: {  // a heap
      const glm::vec2 heap[] = {{40, 168}, {152, 168}, {72, 174}, {120, 176}, {96, 170}, {58, 150}, {134, 150},
                                {84, 148}, {110, 146}, {70, 126}, {122, 128}, {96, 124}, {84, 104}, {110, 104}, {97, 84}};
      for (const glm::vec2& p : heap) coin_flat(img, p, 26.0f, 6.0f);
      coin_face(img, {54.0f, 140.0f}, 26.0f);
      coin_face(img, {142.0f, 126.0f}, 28.0f);
      coin_face(img, {98.0f, 62.0f}, 30.0f);
      break;
    }
  }
  return {std::move(img), {}};
}

/// A first-aid case (white, red cross, grey handle) of width `w` with its top-left at `at`.
void medikit(Image& img, glm::vec2 at, float w, bool keyline) {
  const float h = w * 0.72f;
  const glm::vec2 c = at + glm::vec2(w * 0.5f, h * 0.58f);
  const Sdf body = rounded_box(c, glm::vec2(w * 0.5f, h * 0.42f), w * 0.08f);
  const glm::vec2 hc = c - glm::vec2(0.0f, h * 0.42f);
  const Sdf handle = subtract(rounded_box(hc - glm::vec2(0.0f, h * 0.07f), glm::vec2(w * 0.2f, h * 0.12f), h * 0.06f),
                              rounded_box(hc - glm::vec2(0.0f, h * 0.04f), glm::vec2(w * 0.13f, h * 0.07f), h * 0.03f));
  const float line = std::max(1.5f, w * 0.025f);
  if (keyline) fill(img, grown(unite(body, handle), line), kInk);
  fill(img, handle, linear(hc - glm::vec2(0.0f, h * 0.2f), hc, hex(0x7A7E84), hex(0x4A4D52)));
  fill(img, body, linear(c - glm::vec2(0.0f, h * 0.42f), c + glm::vec2(0.0f, h * 0.42f), hex(0xFFFFFF), hex(0xD9DBD8)));
  // The lid seam and a darker foot give the flat case some depth.
  fill(img, intersect(body, rounded_box(c + glm::vec2(0.0f, h * 0.36f), glm::vec2(w * 0.5f, h * 0.07f), 0.0f)), hex(0xB8BBB7));
  fill(img, capsule(c - glm::vec2(w * 0.44f, h * 0.16f), c + glm::vec2(w * 0.44f, -h * 0.16f), line * 0.5f), hex(0x9A9E9A));
  const float arm = w * 0.1f, len = w * 0.26f;
  const glm::vec2 cc = c + glm::vec2(0.0f, h * 0.06f);
  const Sdf cross = unite(rounded_box(cc, glm::vec2(arm, len), arm * 0.2f), rounded_box(cc, glm::vec2(len, arm), arm * 0.2f));
  fill(img, moved(cross, glm::vec2(0.0f, line * 0.6f)), hex(0x8E1410));
  fill(img, cross, linear(cc - len, cc + len, hex(0xE8342A), hex(0xC21A14)));
}

Made medikit_tile(int count) {
  // The store prints the kit's name across the middle of its tile, so the kits stand above it.
  Image img(208, 208);
  draw_card(img);
  Image kits(208, 208);
  if (count == 1) {
    medikit(kits, {52.0f, 14.0f}, 104.0f, true);
  } else if (count == 3) {
    medikit(kits, {22.0f, 14.0f}, 80.0f, true);
    medikit(kits, {106.0f, 14.0f}, 80.0f, true);
    medikit(kits, {62.0f, 28.0f}, 84.0f, true);
  } else {
    medikit(kits, {14.0f, 14.0f}, 60.0f, true);
    medikit(kits, {74.0f, 14.0f}, 60.0f, true);
    medikit(kits, {134.0f, 14.0f}, 60.0f, true);
    medikit(kits, {40.0f, 40.0f}, 64.0f, true);
    medikit(kits, {104.0f, 40.0f}, 64.0f, true);
  }
  drop_shadow(img, kits, {3.0f, 5.0f}, 3, 0.3f);
  composite(img, kits, {0.0f, 0.0f});
  return {std::move(img), {}};
}

Made medikit_icon() {
  Image img(96, 96);
  medikit(img, {6.0f, 14.0f}, 84.0f, true);
  return {std::move(img), {}};
}

Made reward_coins() {
  Made pack = coin_pack(2);
  Image img(224, 192);
  const Image gold = tinted(pack.image, kMenuGold);
  drop_shadow(img, gold, {16.0f + 3.0f, 4.0f}, 4, 0.35f);
  composite(img, gold, {16.0f, 0.0f});
  return {std::move(img), {}};
}

/// A banknote of width `w` centred at `c`, turned by `degrees`.
void banknote(Image& img, glm::vec2 c, float w, float degrees) {
  const float h = w * 0.48f;
  const Sdf note = turned(rounded_box(c, glm::vec2(w * 0.5f, h * 0.5f), w * 0.03f), c, degrees);
  fill(img, grown(note, 1.5f), hex(0x1F3B1A, 0.9f));
  fill(img, note, linear(c - glm::vec2(w * 0.5f, h * 0.5f), c + glm::vec2(w * 0.5f, h * 0.5f), hex(0x8FCB77), hex(0x5E9E4A)));
  fill(img, edge_band(turned(rounded_box(c, glm::vec2(w * 0.42f, h * 0.36f), w * 0.02f), c, degrees), std::max(1.2f, w * 0.015f)),
       hex(0x3F7A33, 0.9f));
  fill(img, turned(ellipse(c, glm::vec2(h * 0.3f, h * 0.3f)), c, degrees), hex(0xC9E8B4));
  fill(img, turned(star(c, h * 0.2f, h * 0.09f, 5), c, degrees), hex(0x3F7A33));
  for (float side : {-1.0f, 1.0f})
    fill(img, turned(circle(c + glm::vec2(side * w * 0.33f, 0.0f), h * 0.1f), c, degrees), hex(0x3F7A33, 0.9f));
}

Made reward_cash() {
  Image img(224, 192);
  Image notes(224, 192);
  banknote(notes, {100.0f, 104.0f}, 160.0f, -14.0f);
  banknote(notes, {118.0f, 100.0f}, 160.0f, -4.0f);
  banknote(notes, {112.0f, 110.0f}, 160.0f, 8.0f);
  // A paper band round the bundle.
  fill(notes, turned(rounded_box({112.0f, 110.0f}, {14.0f, 40.0f}, 3.0f), {112.0f, 110.0f}, 8.0f), hex(0xF3E6C4));
  fill(notes, edge_band(turned(rounded_box({112.0f, 110.0f}, {14.0f, 40.0f}, 3.0f), {112.0f, 110.0f}, 8.0f), 1.5f), hex(0x8C6A2E));
  drop_shadow(img, notes, {3.0f, 5.0f}, 4, 0.35f);
  composite(img, notes, {0.0f, 0.0f});
  return {std::move(img), {}};
}

Made reward_medikit() {
  Image img(224, 192);
  Image kit(224, 192);
  medikit(kit, {40.0f, 40.0f}, 144.0f, true);
  drop_shadow(img, kit, {3.0f, 5.0f}, 4, 0.35f);
  composite(img, kit, {0.0f, 0.0f});
  // Two sparkles: a reward, not a shop item.
  for (const glm::vec3& s : {glm::vec3(190.0f, 40.0f, 16.0f), glm::vec3(30.0f, 150.0f, 11.0f)})
    fill(img, star({s.x, s.y}, s.z, s.z * 0.25f, 4), hex(0xFFF2B0));
  return {std::move(img), {}};
}

Made toggle(bool on) {
  Image img(192, 96);
  const glm::vec2 c(96.0f, 48.0f);
  const Sdf track = rounded_box(c, {86.0f, 38.0f}, 38.0f);
  fill(img, moved(track, {0.0f, 3.0f}), hex(0x000000, 0.35f), 5.0f);
  fill(img, grown(track, 1.0f), hex(0x1B241E, 0.9f));
  if (on)
    fill(img, track, linear({0.0f, 10.0f}, {0.0f, 86.0f}, hex(0x7CD05A), hex(0x3F9A33)));
  else
    fill(img, track, linear({0.0f, 10.0f}, {0.0f, 86.0f}, hex(0x9AA09C), hex(0x6A706C)));
  // Inner shadow along the top edge: the track is a groove.
  fill(img, intersect(track, subtract(track, moved(track, {0.0f, 5.0f}))), hex(0x000000, 0.18f), 3.0f);
  // A bar for on, a ring for off: the state reads without colour too.
  if (on)
    fill(img, rounded_box({56.0f, 48.0f}, {4.0f, 16.0f}, 3.0f), hex(0xFFFFFF, 0.9f));
  else
    fill(img, edge_band(circle({136.0f, 48.0f}, 12.0f), 6.0f), hex(0xFFFFFF, 0.8f));
  const glm::vec2 knob(on ? 138.0f : 54.0f, 48.0f);
  fill(img, circle(knob + glm::vec2(0.0f, 3.0f), 32.0f), hex(0x000000, 0.35f), 6.0f);
  fill(img, circle(knob, 32.0f), hex(0x1B241E, 0.6f));
  fill(img, circle(knob, 31.0f), linear(knob - glm::vec2(0.0f, 31.0f), knob + glm::vec2(0.0f, 31.0f), hex(0xFFFFFF), hex(0xD4D8D2)));
  return {std::move(img), {}};
}

Made day_tile(bool claimed) {
  Image img(240, 288);
  draw_card(img, 0.1f);
  const glm::vec2 c(120.0f, 144.0f);
  // A header band behind the "Day" label; the number and the reward sit on the plain card.
  const Sdf card = rounded_box(c, c - 1.0f, 24.0f);
  fill(img, intersect(grown(card, -4.0f), rounded_box({120.0f, 40.0f}, {120.0f, 40.0f}, 0.0f)), hex(0xF2C96E, 0.45f));
  fill(img, rounded_box({120.0f, 80.0f}, {104.0f, 1.2f}, 1.0f), hex(0xC9923A, 0.7f));
  if (!claimed) return {std::move(img), {}};
  // Claimed: the card fades to a cool green-grey and carries a tick.
  const Sdf inner = rounded_box(c, c - 5.0f, 20.0f);
  fill(img, inner, hex(0xC8DCC0, 0.78f));
  const Sdf tick = unite(capsule({70.0f, 150.0f}, {106.0f, 186.0f}, 12.0f), capsule({106.0f, 186.0f}, {176.0f, 104.0f}, 12.0f));
  fill(img, tick, hex(0x6E9A62, 0.28f));
  const glm::vec2 b(204.0f, 36.0f);
  fill(img, circle(b + glm::vec2(0.0f, 2.0f), 26.0f), hex(0x000000, 0.3f), 4.0f);
  fill(img, circle(b, 24.0f), hex(0x3F9A33));
  fill(img, edge_band(circle(b, 24.0f), 3.0f), hex(0xFFFFFF));
  fill(img, unite(capsule(b + glm::vec2(-11.0f, 1.0f), b + glm::vec2(-3.0f, 9.0f), 3.5f),
                  capsule(b + glm::vec2(-3.0f, 9.0f), b + glm::vec2(12.0f, -8.0f), 3.5f)),
       hex(0xFFFFFF));
  return {std::move(img), {}};
}

Made language_tile(bool selected) {
  Image img(384, 160);
  const glm::vec2 c(192.0f, 80.0f);
  const Sdf box = rounded_box(c, {186.0f, 74.0f}, 22.0f);
  if (selected) fill(img, grown(box, 4.0f), hex(0xFFD24A, 0.55f), 8.0f);
  fill(img, box, linear({0.0f, 6.0f}, {0.0f, 154.0f}, hex(selected ? 0x34493B : 0x2E3D33), hex(selected ? 0x22322A : 0x1E2A23)));
  fill(img, intersect(box, rounded_box({192.0f, 30.0f}, {186.0f, 24.0f}, 0.0f)), hex(0xFFFFFF, 0.06f));
  fill(img, edge_band(grown(box, -2.0f), selected ? 5.0f : 3.0f), hex(selected ? 0xFFD24A : 0x55705E));
  return {std::move(img), {}};
}

Made theme_button(uint32_t top, uint32_t bottom, uint32_t edge) {
  Image img(256, 96);
  const glm::vec2 c(128.0f, 46.0f);
  const Sdf box = rounded_box(c, {122.0f, 40.0f}, 16.0f);
  fill(img, moved(box, {0.0f, 4.0f}), hex(0x000000, 0.4f), 5.0f);
  fill(img, grown(box, 1.5f), hex(edge));
  fill(img, box, linear({0.0f, 6.0f}, {0.0f, 86.0f}, hex(top), hex(bottom)));
  fill(img, intersect(grown(box, -4.0f), rounded_box({128.0f, 22.0f}, {122.0f, 16.0f}, 0.0f)), hex(0xFFFFFF, 0.22f), 2.0f);
  fill(img, edge_band(grown(box, -2.5f), 2.0f), hex(0xFFFFFF, 0.18f));
  return {std::move(img), {}};
}

}  // namespace

std::vector<Recipe> flat_recipes() {
  std::vector<Recipe> out;
  out.push_back({"coin", [](Context&) { return coin(); }});
  for (int i = 0; i < 4; ++i) out.push_back({"coin_pack_" + std::to_string(i), [i](Context&) { return coin_pack(i); }});
  const int kits[] = {1, 3, 5};
  for (int i = 0; i < 3; ++i) out.push_back({"medikit_" + std::to_string(i), [n = kits[i]](Context&) { return medikit_tile(n); }});
  out.push_back({"medikit_icon", [](Context&) { return medikit_icon(); }});
  out.push_back({"reward_coins", [](Context&) { return reward_coins(); }});
  out.push_back({"reward_cash", [](Context&) { return reward_cash(); }});
  out.push_back({"reward_medikit", [](Context&) { return reward_medikit(); }});
  out.push_back({"toggle_on", [](Context&) { return toggle(true); }});
  out.push_back({"toggle_off", [](Context&) { return toggle(false); }});
  out.push_back({"daily_normal", [](Context&) { return day_tile(false); }});
  out.push_back({"daily_claimed", [](Context&) { return day_tile(true); }});
  out.push_back({"lang_normal", [](Context&) { return language_tile(false); }});
  out.push_back({"lang_selected", [](Context&) { return language_tile(true); }});
  out.push_back({"button_gold", [](Context&) { return theme_button(0xE4AD45, 0xB07522, 0x6E4712); }});
  out.push_back({"button_green", [](Context&) { return theme_button(0x7FA653, 0x4C6C2C, 0x2C4218); }});
  return out;
}

}  // namespace spritegen
