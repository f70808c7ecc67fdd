// The widgets' shapes and the small icons set beside captions. Panels, buttons, tabs and bars
// are nine-sliced: each is drawn once at twice the layout's size (kUnit pixels per canvas unit)
// with round corners, and the game stretches only its middle, so a button of any width or a
// panel of any aspect keeps the same corners. Buttons, tabs and bars are drawn in near-whites
// and greys: a widget's colour tints them, so one picture serves the gold and the green
// buttons. Panels and the frames are drawn in their own colours.

#include <algorithm>
#include <cmath>
#include <vector>

#include "recipes.h"
#include "vector.h"

namespace spritegen {

namespace {

// Sprite pixels per canvas unit of the 1280 x 720 layout: twice, so corners stay smooth on a
// 2560 x 1440 screen, and the linear filter shrinks them cleanly on a small one.
constexpr float kUnit = 2.0f;

glm::vec4 grey(float v, float a = 1.0f) { return {v, v, v, a}; }

Made sliced(Image img, glm::vec4 border) { return {std::move(img), {}, Slice{border, kUnit}}; }

/// A raised button: a lip along its bottom edge, light from above, a soft shadow under it.
/// Pressed, the face sits down on the lip and darkens, as a pressed key does.
Made button(bool pressed) {
  Image img(160, 112);
  const float drop = pressed ? 6.0f : 0.0f;
  const glm::vec2 c(80.0f, 52.0f);
  const glm::vec2 half(74.0f, 44.0f);
  const float radius = 26.0f;
  const Sdf body = rounded_box(c + glm::vec2(0.0f, 3.0f), half, radius);  // face and lip together
  fill(img, moved(body, {0.0f, pressed ? 2.0f : 5.0f}), hex(0x000000, pressed ? 0.25f : 0.35f), pressed ? 4.0f : 7.0f);
  fill(img, grown(body, 1.5f), grey(0.32f));
  fill(img, body, grey(0.56f));  // the lip shows under the face
  const Sdf face = rounded_box(c + glm::vec2(0.0f, drop - 3.0f), half - glm::vec2(0.0f, 3.0f + drop * 0.5f), radius - 2.0f);
  const float top = c.y - half.y + drop, bottom = c.y + half.y - 6.0f;
  fill(img, face, linear({0.0f, top}, {0.0f, bottom}, grey(pressed ? 0.86f : 1.0f), grey(pressed ? 0.7f : 0.8f)));
  // A gloss over the upper half; gone when pressed, the light no longer catches it.
  if (!pressed)
    fill(img, intersect(grown(face, -5.0f), rounded_box({c.x, top + 14.0f}, {half.x, 14.0f}, 0.0f)),
         linear({0.0f, top}, {0.0f, top + 28.0f}, grey(1.0f, 0.45f), grey(1.0f, 0.05f)));
  fill(img, edge_band(grown(face, -1.5f), 1.5f), grey(1.0f, pressed ? 0.15f : 0.35f));
  return sliced(std::move(img), {38.0f, 34.0f, 38.0f, 44.0f});
}

/// A tab of the store's categories: round top corners, square bottom that sits on the panel.
/// The open tab is lit, taller and carries a bright bar along its foot.
Made tab(bool open) {
  Image img(160, 96);
  const float top = open ? 4.0f : 12.0f;
  const Sdf shape = unite(rounded_box({80.0f, top + 30.0f}, {76.0f, 30.0f}, 24.0f),
                          rounded_box({80.0f, 70.0f}, {76.0f, 26.0f}, 0.0f));
  fill(img, grown(shape, 1.5f), grey(open ? 0.4f : 0.25f, 0.9f));
  fill(img, shape, linear({0.0f, top}, {0.0f, 96.0f}, grey(open ? 1.0f : 0.72f), grey(open ? 0.84f : 0.56f)));
  fill(img, intersect(grown(shape, -4.0f), rounded_box({80.0f, top + 12.0f}, {76.0f, 12.0f}, 0.0f)),
       grey(1.0f, open ? 0.4f : 0.12f), 2.0f);
  if (open) fill(img, rounded_box({80.0f, 90.0f}, {76.0f, 6.0f}, 0.0f), grey(1.0f));
  return sliced(std::move(img), {36.0f, 40.0f, 36.0f, 16.0f});
}

/// The panels the screens are made of: dark green glass with a thin gold rim.
Made panel(uint32_t top, uint32_t bottom, float alpha) {
  Image img(128, 128);
  const glm::vec2 c(64.0f, 64.0f);
  const Sdf box = rounded_box(c, {60.0f, 60.0f}, 36.0f);
  fill(img, moved(box, {0.0f, 3.0f}), hex(0x000000, 0.3f), 5.0f);
  fill(img, box, linear({0.0f, 4.0f}, {0.0f, 124.0f}, hex(top, alpha), hex(bottom, alpha)));
  fill(img, intersect(grown(box, -3.0f), rounded_box({64.0f, 20.0f}, {60.0f, 16.0f}, 0.0f)), hex(0xFFFFFF, 0.05f), 3.0f);
  fill(img, edge_band(grown(box, -1.5f), 2.5f), hex(0xD9B25F, 0.5f));
  return sliced(std::move(img), {44.0f, 44.0f, 44.0f, 44.0f});
}

/// A groove set into a panel: the track of a bar, the well of a list.
Made inset() {
  Image img(96, 64);
  const Sdf box = rounded_box({48.0f, 32.0f}, {44.0f, 28.0f}, 20.0f);
  fill(img, box, hex(0x08100B, 0.62f));
  fill(img, intersect(box, subtract(box, moved(box, {0.0f, 5.0f}))), hex(0x000000, 0.45f), 3.0f);
  fill(img, edge_band(grown(box, -0.5f), 1.5f), hex(0xFFFFFF, 0.12f));
  return sliced(std::move(img), {24.0f, 24.0f, 24.0f, 24.0f});
}

/// The fill of a bar (the splash's loader, the health bar): a rounded pill with a gloss.
Made bar() {
  Image img(64, 32);
  const Sdf pill = rounded_box({32.0f, 16.0f}, {30.0f, 14.0f}, 14.0f);
  fill(img, pill, linear({0.0f, 2.0f}, {0.0f, 30.0f}, grey(1.0f), grey(0.72f)));
  fill(img, intersect(grown(pill, -3.0f), rounded_box({32.0f, 9.0f}, {30.0f, 5.0f}, 0.0f)), grey(1.0f, 0.45f), 2.0f);
  return sliced(std::move(img), {16.0f, 15.0f, 16.0f, 15.0f});
}

/// The frame round the chosen tile: a gold line with a glow, open in the middle.
Made tile_frame() {
  Image img(128, 128);
  const Sdf box = rounded_box({64.0f, 64.0f}, {56.0f, 56.0f}, 26.0f);
  fill(img, edge_band(box, 10.0f), hex(0xFFD24A, 0.45f), 8.0f);
  fill(img, edge_band(box, 5.0f), hex(0xFFE08A));
  return sliced(std::move(img), {40.0f, 40.0f, 40.0f, 40.0f});
}

/// Round corners for a square picture (a mission's landscape) on a panel: the corners outside
/// the rounded frame are the panel's own colour, and a thin gold line runs round it.
Made picture_frame() {
  Image img(128, 128);
  const Sdf inside = rounded_box({64.0f, 64.0f}, {64.0f, 64.0f}, 28.0f);
  fill(img, subtract(rounded_box({64.0f, 64.0f}, {66.0f, 66.0f}, 0.0f), inside), hex(0x1F2B23));
  fill(img, edge_band(grown(inside, -1.5f), 3.0f), hex(0xD9B25F, 0.8f));
  return sliced(std::move(img), {36.0f, 36.0f, 36.0f, 36.0f});
}

/// A padlock, centre `c`, `w` wide, in `body` with a darker shackle and keyhole.
void padlock(Image& img, glm::vec2 c, float w, glm::vec4 light, glm::vec4 dark) {
  const float h = w * 0.78f;
  const Sdf body = rounded_box(c + glm::vec2(0.0f, h * 0.22f), {w * 0.5f, h * 0.3f}, w * 0.12f);
  const glm::vec2 sc = c - glm::vec2(0.0f, h * 0.12f);
  const Sdf shackle = intersect(edge_band(rounded_box(sc, {w * 0.3f, h * 0.3f}, w * 0.3f), w * 0.13f),
                                rounded_box(sc - glm::vec2(0.0f, h * 0.1f), {w * 0.5f, h * 0.32f}, 0.0f));
  fill(img, grown(unite(body, shackle), w * 0.04f), hex(0x1A140A, 0.9f));
  fill(img, shackle, linear(sc - glm::vec2(w * 0.3f, 0.0f), sc + glm::vec2(w * 0.3f, 0.0f), dark, light));
  fill(img, body, linear(c - glm::vec2(0.0f, h * 0.1f), c + glm::vec2(0.0f, h * 0.52f), light, dark));
  const glm::vec2 k = c + glm::vec2(0.0f, h * 0.2f);
  fill(img, unite(circle(k, w * 0.08f), rounded_box(k + glm::vec2(0.0f, w * 0.09f), {w * 0.035f, w * 0.08f}, w * 0.02f)),
       hex(0x2A1E0C));
}

/// What covers a locked tile: a dark round badge with a gold padlock, readable over any picture.
Made lock_badge() {
  Image img(128, 128);
  const glm::vec2 c(64.0f, 64.0f);
  fill(img, circle(c + glm::vec2(0.0f, 3.0f), 56.0f), hex(0x000000, 0.45f), 6.0f);
  fill(img, circle(c, 54.0f), hex(0x141B16, 0.88f));
  fill(img, edge_band(circle(c, 52.0f), 3.0f), hex(0xD9B25F, 0.9f));
  padlock(img, c + glm::vec2(0.0f, -2.0f), 66.0f, hex(0xFFE28A), hex(0xC08A2A));
  return {std::move(img), {}};
}

// --- Icons: white shapes with a dark keyline and shadow, drawn in a 96-pixel square; a
// widget's colour tints them where the white shows. -------------------------------------------

constexpr int kIcon = 96;
const glm::vec4 kIconInk = hex(0x101510, 0.7f);

Made icon(const Sdf& shape) {
  Image img(kIcon, kIcon);
  fill(img, moved(shape, {0.0f, 3.0f}), hex(0x000000, 0.35f), 4.0f);
  fill(img, grown(shape, 3.0f), kIconInk);
  fill(img, shape, linear({0.0f, 10.0f}, {0.0f, 86.0f}, grey(1.0f), grey(0.86f)));
  return {std::move(img), {}};
}

Sdf arrow_left() {
  return unite(polygon({{14, 48}, {46, 16}, {46, 34}, {82, 34}, {82, 62}, {46, 62}, {46, 80}}),
               rounded_box({64.0f, 48.0f}, {18.0f, 14.0f}, 4.0f));
}

Sdf chevron(bool right) {
  const float s = right ? 1.0f : -1.0f;
  const glm::vec2 tip(48.0f + 16.0f * s, 48.0f), a(48.0f - 12.0f * s, 18.0f), b(48.0f - 12.0f * s, 78.0f);
  return unite(capsule(a, tip, 10.0f), capsule(tip, b, 10.0f));
}

Sdf play_triangle() { return grown(polygon({{30, 18}, {80, 48}, {30, 78}}), 4.0f); }

Sdf gear() {
  const glm::vec2 c(48.0f, 48.0f);
  Sdf teeth = circle(c, 26.0f);
  for (int i = 0; i < 8; ++i)
    teeth = unite(teeth, turned(rounded_box(c - glm::vec2(0.0f, 30.0f), {7.0f, 9.0f}, 2.0f), c, 45.0f * static_cast<float>(i)));
  return subtract(teeth, circle(c, 11.0f));
}

Sdf globe() {
  const glm::vec2 c(48.0f, 48.0f);
  Sdf lines = edge_band(circle(c, 34.0f), 6.0f);
  lines = unite(lines, edge_band(ellipse(c, {14.0f, 34.0f}), 5.0f));
  lines = unite(lines, rounded_box(c, {34.0f, 2.5f}, 1.0f));
  lines = unite(lines, intersect(circle(c, 34.0f), unite(rounded_box(c - glm::vec2(0.0f, 17.0f), {30.0f, 2.5f}, 1.0f),
                                                        rounded_box(c + glm::vec2(0.0f, 17.0f), {30.0f, 2.5f}, 1.0f))));
  return unite(lines, rounded_box(c, {2.5f, 34.0f}, 1.0f));
}

Sdf gift() {
  const Sdf box = unite(rounded_box({48.0f, 62.0f}, {30.0f, 22.0f}, 4.0f), rounded_box({48.0f, 36.0f}, {34.0f, 8.0f}, 3.0f));
  const Sdf bow = unite(edge_band(ellipse({36.0f, 22.0f}, {11.0f, 7.0f}), 5.0f), edge_band(ellipse({60.0f, 22.0f}, {11.0f, 7.0f}), 5.0f));
  // The ribbon is a gap down the middle, so the box reads as wrapped even in one colour.
  return unite(subtract(box, rounded_box({48.0f, 52.0f}, {4.0f, 40.0f}, 0.0f)), bow);
}

Sdf bag() {
  const Sdf body = polygon({{18, 34}, {78, 34}, {84, 86}, {12, 86}});
  const Sdf handle = intersect(edge_band(rounded_box({48.0f, 32.0f}, {16.0f, 18.0f}, 14.0f), 5.0f),
                               rounded_box({48.0f, 20.0f}, {30.0f, 14.0f}, 0.0f));
  return unite(grown(body, 2.0f), handle);
}

/// A round on-screen control of the shooter (fire, zoom, jump): a translucent disc under a
/// bright rim, in greys for the widget's colour to tint. Pressed, the disc fills in.
Made round_button(bool pressed) {
  Image img(192, 192);
  const glm::vec2 c(96.0f, 96.0f);
  fill(img, circle(c + glm::vec2(0.0f, 3.0f), 88.0f), hex(0x000000, 0.3f), 6.0f);
  fill(img, circle(c, 86.0f), radial(c, 86.0f, grey(pressed ? 0.95f : 0.7f, pressed ? 0.85f : 0.55f), grey(pressed ? 0.8f : 0.5f, pressed ? 0.9f : 0.7f)));
  fill(img, edge_band(circle(c, 84.0f), 5.0f), grey(1.0f, 0.9f));
  if (!pressed) fill(img, ellipse(c - glm::vec2(0.0f, 46.0f), {50.0f, 22.0f}), grey(1.0f, 0.18f), 8.0f);
  return {std::move(img), {}};
}

/// The round base of a touch stick: a dark disc under a ring with four marks, so the thumb finds
/// its centre and the directions. 256 pixels, the largest picture the overlay keeps on its shared
/// pages, so the HUD's sticks join the batch of the pictures around them.
Made stick_base() {
  Image img(256, 256);
  const glm::vec2 c(128.0f, 128.0f);
  fill(img, circle(c, 120.0f), radial(c, 120.0f, hex(0x000000, 0.12f), hex(0x000000, 0.38f)));
  fill(img, edge_band(circle(c, 117.0f), 5.0f), hex(0xFFFFFF, 0.55f));
  fill(img, edge_band(circle(c, 78.0f), 1.6f), hex(0xFFFFFF, 0.18f));
  for (int i = 0; i < 4; ++i)
    fill(img, turned(polygon({{128, 24}, {141, 42}, {115, 42}}), c, 90.0f * static_cast<float>(i)), hex(0xFFFFFF, 0.6f));
  return {std::move(img), {}};
}

/// The knob the thumb moves: a raised disc lit from above.
Made stick_knob() {
  Image img(160, 160);
  const glm::vec2 c(80.0f, 78.0f);
  fill(img, circle(c + glm::vec2(0.0f, 5.0f), 66.0f), hex(0x000000, 0.4f), 8.0f);
  fill(img, circle(c, 66.0f), hex(0x2A302C, 0.8f));
  fill(img, circle(c, 62.0f), linear(c - glm::vec2(0.0f, 62.0f), c + glm::vec2(0.0f, 62.0f), hex(0xF4F6F2, 0.95f), hex(0xA8B0A8, 0.95f)));
  fill(img, edge_band(circle(c, 40.0f), 3.0f), hex(0x000000, 0.12f));
  fill(img, ellipse(c - glm::vec2(14.0f, 30.0f), {26.0f, 12.0f}), hex(0xFFFFFF, 0.55f), 6.0f);
  return {std::move(img), {}};
}

/// Behind the splash's title: dusk over three ridges, darker as they come nearer, so the sun
/// of the title sets behind the hills. Stretched to the screen; only soft shapes, so any
/// aspect from 4:3 to 21:9 looks the same.
Made splash_backdrop() {
  constexpr int kW = 640, kH = 360;
  Image img(kW, kH);
  fill(img, rounded_box({kW * 0.5f, kH * 0.5f}, {kW * 0.5f + 2.0f, kH * 0.5f + 2.0f}, 0.0f),
       linear({0.0f, 0.0f}, {0.0f, kH * 0.62f}, hex(0x0C1612), hex(0x5A3A1E)));
  fill(img, circle({kW * 0.5f, kH * 0.6f}, kW * 0.45f), radial({kW * 0.5f, kH * 0.6f}, kW * 0.45f, hex(0xC8702A, 0.45f), hex(0xC8702A, 0.0f)), 2.0f);
  struct Ridge {
    float base, height, wave, phase;
    uint32_t color;
  };
  const Ridge ridges[] = {{0.56f, 0.07f, 3.0f, 0.4f, 0x3A2C1C}, {0.66f, 0.08f, 2.2f, 2.1f, 0x1E1E14}, {0.8f, 0.1f, 1.6f, 4.0f, 0x0C120E}};
  for (const Ridge& r : ridges) {
    std::vector<glm::vec2> pts{{-4.0f, kH + 4.0f}};
    for (int i = 0; i <= 32; ++i) {
      const float x = kW * static_cast<float>(i) / 32.0f;
      const float t = static_cast<float>(i) / 32.0f * 6.2832f * r.wave + r.phase;
      pts.push_back({x, kH * (r.base - r.height * (0.6f * std::sin(t) + 0.4f * std::sin(t * 2.3f + 1.0f)))});
    }
    pts.push_back({kW + 4.0f, kH + 4.0f});
    fill(img, polygon(pts), hex(r.color), 1.5f);
  }
  return {std::move(img), {}};
}

}  // namespace

std::vector<Recipe> widget_recipes() {
  std::vector<Recipe> out;
  out.push_back({"ui_button", [](Context&) { return button(false); }});
  out.push_back({"ui_button_pressed", [](Context&) { return button(true); }});
  out.push_back({"ui_tab", [](Context&) { return tab(false); }});
  out.push_back({"ui_tab_open", [](Context&) { return tab(true); }});
  out.push_back({"ui_panel", [](Context&) { return panel(0x27362C, 0x18221C, 0.94f); }});
  out.push_back({"ui_dialog", [](Context&) { return panel(0x2E4034, 0x1A251F, 0.98f); }});
  out.push_back({"ui_inset", [](Context&) { return inset(); }});
  out.push_back({"ui_bar", [](Context&) { return bar(); }});
  out.push_back({"ui_tile_frame", [](Context&) { return tile_frame(); }});
  out.push_back({"ui_picture_frame", [](Context&) { return picture_frame(); }});
  out.push_back({"lock_badge", [](Context&) { return lock_badge(); }});
  out.push_back({"icon_back", [](Context&) { return icon(arrow_left()); }});
  out.push_back({"icon_prev", [](Context&) { return icon(chevron(false)); }});
  out.push_back({"icon_next", [](Context&) { return icon(chevron(true)); }});
  out.push_back({"icon_play", [](Context&) { return icon(play_triangle()); }});
  out.push_back({"icon_settings", [](Context&) { return icon(gear()); }});
  out.push_back({"icon_language", [](Context&) { return icon(globe()); }});
  out.push_back({"icon_gift", [](Context&) { return icon(gift()); }});
  out.push_back({"icon_store", [](Context&) { return icon(bag()); }});
  out.push_back({"hud_round", [](Context&) { return round_button(false); }});
  out.push_back({"hud_round_pressed", [](Context&) { return round_button(true); }});
  out.push_back({"stick_base", [](Context&) { return stick_base(); }});
  out.push_back({"stick_knob", [](Context&) { return stick_knob(); }});
  out.push_back({"splash_backdrop", [](Context&) { return splash_backdrop(); }});
  return out;
}

}  // namespace spritegen
