// Icons of the game's own models: each animal, vehicle and weapon is built by hf::art exactly
// as the game builds it, posed, lit like a studio shot and rendered over the tile card.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "art/art.h"
#include "raster.h"
#include "recipes.h"
#include "vector.h"

namespace spritegen {

namespace {

// Supersampling along each axis: 4 x 4 samples per pixel gives edges as clean as the 2D
// shapes' without the render taking more than a moment.
constexpr int kSupersample = 4;
// Tile pictures are drawn at about twice the size the 1280 x 720 menus show them, so they stay
// sharp on larger screens while the linear filter shrinks them without shimmering.
constexpr int kTile = 208;

struct Shot {
  float yaw = 60.0f;     ///< Camera round the subject from its front (+z), degrees; 90 = its right side.
  float pitch = 12.0f;   ///< Camera above the horizontal, degrees.
  float fov = 24.0f;     ///< Degrees: a long lens, so near parts do not balloon.
  Margins margins;
  bool ground_shadow = true;
};

Image shoot(Scene3D scene, const Shot& shot, int w, int h) {
  hf::art::Bounds b;
  for (const Tri& t : scene.tris)
    for (const glm::vec3& p : t.p) b.include(p);
  const glm::vec3 centre = (b.min + b.max) * 0.5f;
  const float radius = std::max(glm::length(b.max - b.min) * 0.5f, 0.01f);
  if (shot.ground_shadow) {
    const glm::vec2 half = glm::vec2(b.max.x - b.min.x, b.max.z - b.min.z) * 0.5f + radius * 0.6f;
    scene.add_shadow_catcher(b.min.y, {centre.x, centre.z}, half);
  }
  const float yaw = glm::radians(shot.yaw), pitch = glm::radians(shot.pitch);
  const glm::vec3 dir(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
  View view;
  view.fov_y_degrees = shot.fov;
  view.target = centre;
  view.eye = centre + dir * (radius / std::tan(glm::radians(shot.fov) * 0.5f) * 1.3f);
  view.near_plane = 0.01f;
  view = frame(scene, view, static_cast<float>(w) / static_cast<float>(h), shot.margins);

  // Key light from the picture's upper left and a little in front, whatever the camera angle:
  // the same light on every icon keeps the set consistent.
  const glm::vec3 f = glm::normalize(view.target - view.eye);
  const glm::vec3 r = glm::normalize(glm::cross(f, glm::vec3(0.0f, 1.0f, 0.0f)));
  const glm::vec3 u = glm::cross(r, f);
  const float screen_left = view.mirror_x ? 1.0f : -1.0f;
  Lighting light;
  light.to_sun = glm::normalize(r * (0.35f * screen_left) + u * 1.0f - f * 0.5f);
  light.sun = glm::vec3(1.0f, 0.95f, 0.86f) * 1.05f;
  light.ambient_sky = {0.46f, 0.49f, 0.56f};
  light.ambient_ground = {0.24f, 0.21f, 0.17f};
  light.catcher_shadow = 0.38f;
  RenderSettings rs;
  rs.width = w;
  rs.height = h;
  rs.supersample = kSupersample;
  return render(scene, view, light, Atmosphere{}, rs);
}

/// The subject over the card, with a thin dark keyline that keeps dark coats apart from the
/// card's shadowed corners.
Image on_card(const Image& subject, float corner_share = 0.12f) {
  Image img(subject.width, subject.height);
  draw_card(img, corner_share);
  Image cut = subject;
  // Shadows stop at the card's border instead of running over it.
  const glm::vec2 c(static_cast<float>(subject.width) * 0.5f, static_cast<float>(subject.height) * 0.5f);
  clip(cut, rounded_box(c, c - 4.0f, std::min(c.x, c.y) * 2.0f * corner_share - 3.0f));
  composite(img, spread(cut, std::max(1.0f, static_cast<float>(subject.width) / 150.0f), hex(0x3B2A17, 0.55f)), {0.0f, 0.0f});
  composite(img, cut, {0.0f, 0.0f});
  return img;
}

Made model_icon(const std::string& model_name, const Pose& pose, const Shot& shot, int w, int h) {
  std::optional<hf::Model> model = hf::art::make_model(model_name, 0);
  if (!model) return {{}, fmt::format("hf::art has no model called '{}'", model_name)};
  Scene3D scene;
  scene.add_model(*model, glm::mat4(1.0f), pose);
  return {on_card(shoot(std::move(scene), shot, w, h)), {}};
}

// --- Animals ---------------------------------------------------------------------------------

Pose animal_pose(std::string_view kind) {
  // A mid-stride stance with the head turned a little to the viewer reads as alive. The ape
  // keeps its knuckles on the ground and only looks round; the dino strides with its jaw open.
  if (kind == "kingkong") return {{"head", {0.0f, 25.0f, 0.0f}}};
  if (kind == "dino") return {{"head", {-8.0f, 20.0f, 0.0f}}, {"jaw", {18.0f, 0.0f, 0.0f}}, {"leg_l", {-15.0f, 0.0f, 0.0f}}, {"leg_r", {12.0f, 0.0f, 0.0f}}};
  return {{"leg_fr", {-14.0f, 0.0f, 0.0f}}, {"leg_bl", {10.0f, 0.0f, 0.0f}}, {"leg_fl", {6.0f, 0.0f, 0.0f}},
          {"neck", {0.0f, 12.0f, 0.0f}}, {"head", {0.0f, 14.0f, 0.0f}}, {"tail", {10.0f, 0.0f, 0.0f}}};
}

// --- Weapons ---------------------------------------------------------------------------------

// The store sells ten weapons; six are the game's own models. The other four are built here
// from the same building blocks, in the same style, so the shelf looks like one set.
using hf::art::srgb;

hf::Model crossbow() {
  hf::art::ModelBuilder b("crossbow");
  const int body = b.add_part("body", -1, {0, 0, 0});
  const glm::vec4 wood = srgb(0x7a4a22), dark = srgb(0x2b2d2f), string = srgb(0xe8e0c8);
  const std::array<glm::vec2, 6> stock = {glm::vec2{0.55f, 0.09f}, {-0.05f, 0.1f}, {-0.38f, 0.06f},
                                          {-0.42f, -0.07f}, {-0.1f, 0.0f}, {0.55f, 0.05f}};
  b.add(body, hf::art::make_profile(stock, 0.045f, wood));
  b.add(body, hf::art::make_box({0.03f, 0.02f, 0.5f}, dark), hf::art::place({0, 0.105f, 0.3f}));  // rail
  // The prod: the game's bow laid on its side across the front of the stock.
  if (std::optional<hf::Model> bow = hf::art::make_model("bow", 0)) {
    for (const hf::ModelPart& p : bow->parts)
      b.add(body, p.mesh, hf::art::place({0, 0.09f, 0.56f}, {0.0f, 0.0f, 90.0f}, glm::vec3(0.62f)) * hf::art::place(p.pivot));
  }
  b.add(body, hf::art::make_box({0.012f, 0.05f, 0.03f}, dark), hf::art::place({0, 0.02f, 0.05f}));  // trigger
  b.add(body, hf::art::make_tube({0.0f, 0.11f, 0.1f}, {0.0f, 0.11f, 0.56f}, 0.005f, 0.005f, 4, string));  // bolt
  return b.finish(0, 0.03f);
}

hf::Model magnum() {
  hf::art::ModelBuilder b("magnum");
  const int body = b.add_part("body", -1, {0, 0, 0});
  const glm::vec4 steel = srgb(0xb8bcc2), dark = srgb(0x3a3d42), grip = srgb(0x5a3418);
  b.add(body, hf::art::make_tube({0, 0.085f, 0.03f}, {0, 0.085f, 0.29f}, 0.016f, 0.016f, 8, steel));  // barrel
  b.add(body, hf::art::make_box({0.02f, 0.014f, 0.24f}, steel), hf::art::place({0, 0.104f, 0.16f}));    // rib
  b.add(body, hf::art::make_tube({0, 0.07f, -0.035f}, {0, 0.07f, 0.04f}, 0.036f, 0.036f, 6, dark));     // cylinder
  b.add(body, hf::art::make_box({0.026f, 0.07f, 0.12f}, steel), hf::art::place({0, 0.07f, -0.02f}));    // frame
  const std::array<glm::vec2, 4> handle = {glm::vec2{-0.07f, 0.05f}, {-0.02f, 0.05f}, {-0.05f, -0.09f}, {-0.1f, -0.08f}};
  b.add(body, hf::art::make_profile(handle, 0.03f, grip));
  const std::array<glm::vec2, 4> guard = {glm::vec2{-0.01f, 0.04f}, {0.04f, 0.04f}, {0.03f, 0.005f}, {-0.005f, 0.01f}};
  b.add(body, hf::art::make_profile(guard, 0.008f, dark));
  b.add(body, hf::art::make_box({0.008f, 0.02f, 0.012f}, dark), hf::art::place({0, 0.12f, 0.28f}));  // sight
  b.add(body, hf::art::make_box({0.01f, 0.025f, 0.015f}, dark), hf::art::place({0, 0.11f, -0.075f}));  // hammer
  return b.finish(0, 0.03f);
}

hf::Model elephant_gun() {
  hf::art::ModelBuilder b("elephant_gun");
  const int body = b.add_part("body", -1, {0, 0, 0});
  const glm::vec4 walnut = srgb(0x5a3015), steel = srgb(0x2b2d2f), brass = srgb(0xc9a347);
  for (float x : {-0.017f, 0.017f})
    b.add(body, hf::art::make_tube({x, 0.08f, 0.1f}, {x, 0.08f, 0.78f}, 0.017f, 0.016f, 8, steel));
  b.add(body, hf::art::make_box({0.06f, 0.02f, 0.55f}, steel), hf::art::place({0, 0.1f, 0.4f}));  // rib
  b.add(body, hf::art::make_box({0.06f, 0.08f, 0.16f}, brass), hf::art::place({0, 0.07f, 0.04f}));  // action
  const std::array<glm::vec2, 6> stock = {glm::vec2{-0.04f, 0.1f}, {-0.3f, 0.085f}, {-0.55f, 0.1f},
                                          {-0.56f, -0.07f}, {-0.3f, -0.02f}, {-0.04f, 0.03f}};
  b.add(body, hf::art::make_profile(stock, 0.05f, walnut));
  const std::array<glm::vec2, 4> fore = {glm::vec2{0.13f, 0.07f}, {0.42f, 0.07f}, {0.4f, 0.035f}, {0.14f, 0.03f}};
  b.add(body, hf::art::make_profile(fore, 0.05f, walnut));
  b.add(body, hf::art::make_box({0.05f, 0.012f, 0.02f}, brass), hf::art::place({0, 0.116f, 0.74f}));  // sight
  const std::array<glm::vec2, 4> guard = {glm::vec2{-0.03f, 0.03f}, {0.04f, 0.03f}, {0.03f, -0.01f}, {-0.02f, -0.01f}};
  b.add(body, hf::art::make_profile(guard, 0.01f, brass));
  return b.finish(0, 0.03f);
}

/// The game's rifle in synthetic black and tan with an optic on top: the assault rifle.
hf::Model assault_rifle() {
  hf::Model m = *hf::art::make_model("rifle", 0);
  const glm::vec4 black = srgb(0x1f2022), tan = srgb(0x8c7a58);
  for (hf::ModelPart& p : m.parts)
    hf::art::recolor_faces(p.mesh, [&](glm::vec3, glm::vec3, glm::vec4 c) {
      // Wood (reddish) turns tan, everything else keeps its metal.
      return c.r > c.b * 1.6f ? tan : c;
    });
  hf::MeshData optic = hf::art::make_tube({0, 0.135f, 0.02f}, {0, 0.135f, 0.16f}, 0.018f, 0.018f, 8, black);
  hf::art::append(optic, hf::art::make_box({0.02f, 0.03f, 0.05f}, black), hf::art::place({0, 0.11f, 0.09f}));
  hf::art::append(optic, hf::art::make_box({0.012f, 0.012f, 0.01f}, srgb(0xd23a2a)), hf::art::place({0, 0.135f, 0.165f}));
  hf::art::append(m.parts[0].mesh, optic);
  return m;
}

struct WeaponIcon {
  const char* sprite;
  const char* model;     ///< A hf::art model, or one built above.
  float tilt;            ///< Degrees the barrel points up.
  float pitch = 8.0f;    ///< Camera above the weapon's side, degrees.
  float yaw = 90.0f;     ///< 90 looks at its right side, barrel to the picture's right.
};
constexpr WeaponIcon kWeapons[] = {
    {"weapon_0", "pistol", 8.0f},
    {"weapon_1", "smg", 14.0f},
    {"weapon_2", "rifle", 18.0f},
    {"weapon_3", "shotgun", 18.0f},
    {"weapon_4", "sniper", 18.0f},
    // The bow lies across the tile like the guns, its string below.
    {"weapon_5", "bow", -80.0f, 8.0f, 80.0f},
    // A crossbow's prod lies flat: seen from above and behind it shows its span.
    {"weapon_6", "crossbow", 0.0f, 50.0f, 125.0f},
    {"weapon_7", "assault", 18.0f},
    {"weapon_8", "magnum", 8.0f},
    {"weapon_9", "elephant_gun", 18.0f},
};

std::optional<hf::Model> weapon_model(std::string_view name) {
  if (name == "crossbow") return crossbow();
  if (name == "magnum") return magnum();
  if (name == "elephant_gun") return elephant_gun();
  if (name == "assault") return assault_rifle();
  return hf::art::make_model(name, 0);
}

Made weapon_icon(const WeaponIcon& w) {
  std::optional<hf::Model> model = weapon_model(w.model);
  if (!model) return {{}, fmt::format("no weapon model '{}'", w.model)};
  Scene3D scene;
  // The weapons lie along the picture, barrel raised a little.
  scene.add_model(*model, hf::art::place({}, {-w.tilt, 0.0f, 0.0f}));
  Shot shot;
  shot.yaw = w.yaw;
  shot.pitch = w.pitch;
  shot.ground_shadow = false;
  shot.margins = {0.07f, 0.07f, 0.07f, 0.55f};
  Image subject = shoot(std::move(scene), shot, kTile, kTile);
  Image img(kTile, kTile);
  draw_card(img);
  drop_shadow(img, subject, {3.0f, 5.0f}, 3, 0.35f);
  composite(img, spread(subject, 1.4f, hex(0x3B2A17, 0.45f)), {0.0f, 0.0f});
  composite(img, subject, {0.0f, 0.0f});
  return {std::move(img), {}};
}

// --- The splash ------------------------------------------------------------------------------

// The title: the game's stag, in silhouette against a low sun under a rifle scope's ring, with
// the name across its feet. 1024 x 400, shown at half that on the 1280 x 720 splash.
Made title(Context& ctx) {
  constexpr int kW = 1024, kH = 400;
  Image img(kW, kH);
  const glm::vec2 sun(kW * 0.5f, 170.0f);
  fill(img, circle(sun, 190.0f), radial(sun, 190.0f, hex(0xFFB347, 0.55f), hex(0xFF8A2A, 0.0f)), 2.0f);
  fill(img, circle(sun, 118.0f), linear(sun - glm::vec2(0.0f, 118.0f), sun + glm::vec2(0.0f, 118.0f), hex(0xFFE49A), hex(0xF08A32)));
  // The scope's ring and cross hairs, broken round the middle so the stag stands clear.
  const Sdf ring = edge_band(circle(sun, 150.0f), 5.0f);
  Sdf hairs = unite(rounded_box(sun - glm::vec2(0.0f, 132.0f), {2.5f, 34.0f}, 1.0f), rounded_box(sun + glm::vec2(0.0f, 132.0f), {2.5f, 34.0f}, 1.0f));
  hairs = unite(hairs, unite(rounded_box(sun - glm::vec2(132.0f, 0.0f), {34.0f, 2.5f}, 1.0f), rounded_box(sun + glm::vec2(132.0f, 0.0f), {34.0f, 2.5f}, 1.0f)));
  fill(img, unite(ring, hairs), hex(0x2A1A0C, 0.85f));

  std::optional<hf::Model> stag = hf::art::make_model("stag", 0);
  if (!stag) return {{}, "hf::art has no model called 'stag'"};
  Scene3D scene;
  scene.add_model(*stag, glm::mat4(1.0f), {{"neck", {0.0f, 0.0f, 0.0f}}, {"head", {-12.0f, 0.0f, 0.0f}}});
  Shot shot;
  shot.yaw = 90.0f;
  shot.pitch = 4.0f;
  shot.ground_shadow = false;
  shot.margins = {0.2f, 0.02f, 0.2f, 0.02f};
  const Image lit = shoot(std::move(scene), shot, 440, 290);
  const glm::vec4 dusk = hex(0x1C1209);
  Image silhouette(lit.width, lit.height);
  for (size_t i = 0; i < lit.px.size(); ++i) silhouette.px[i] = dusk * lit.px[i].a;
  composite(img, silhouette, {sun.x - 220.0f, 6.0f});

  TextResult text = ctx.fonts.line("HUNTFALL", "Noto Sans Display:bold", 150);
  if (!text.error.empty()) return {{}, text.error};
  const glm::vec2 at = glm::floor(glm::vec2(kW * 0.5f - text.image.width * 0.5f, kH - text.image.height - 14.0f));
  Image letters(text.image.width, text.image.height);
  for (int y = 0; y < letters.height; ++y)
    for (int x = 0; x < letters.width; ++x) {
      const float t = static_cast<float>(y) / static_cast<float>(std::max(1, letters.height - 1));
      const glm::vec4 c = glm::mix(hex(0xFFE9A8), hex(0xD9782A), t);
      letters.at(x, y) = glm::vec4(glm::vec3(c), 1.0f) * text.image.at(x, y).a;
    }
  composite(img, tinted(blurred(text.image, 6), hex(0x000000, 0.7f)), at + glm::vec2(0.0f, 8.0f));
  composite(img, spread(text.image, 7.0f, hex(0x24160A)), at);
  composite(img, letters, at);
  return {std::move(img), {}};
}

}  // namespace

std::vector<Recipe> model_recipes() {
  std::vector<Recipe> out;
  for (std::string_view kind : hf::art::animal_names()) {
    const std::string k(kind);
    out.push_back({"animal_" + k, [k](Context&) {
                     Shot shot;
                     shot.yaw = 58.0f;
                     shot.pitch = 10.0f;
                     shot.margins = {0.07f, 0.09f, 0.07f, 0.08f};
                     return model_icon(k, animal_pose(k), shot, kTile, kTile);
                   }});
  }
  // Vehicle tiles are 190 x 110 in the showroom.
  const std::pair<const char*, const char*> vehicles[] = {
      {"car_jeep", "jeep"}, {"car_legojeep", "legojeep"}, {"car_rubicon", "rubicon"}, {"car_heli", "helicopter"}};
  for (const auto& [sprite, model] : vehicles) {
    const std::string m(model);
    out.push_back({sprite, [m](Context&) {
                     Shot shot;
                     shot.yaw = 78.0f;
                     shot.pitch = 10.0f;
                     shot.margins = {0.05f, 0.05f, 0.05f, 0.48f};
                     return model_icon(m, {}, shot, 304, 176);
                   }});
  }
  for (const WeaponIcon& w : kWeapons) out.push_back({w.sprite, [w](Context&) { return weapon_icon(w); }});
  out.push_back({"title_huntfall", [](Context& ctx) { return title(ctx); }});
  return out;
}

}  // namespace spritegen
