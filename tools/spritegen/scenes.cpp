// Pictures with a world behind them: the mission carousel shows a view of each mission's own
// ground, read from its shipped scene (terrain, scenery, sun, sky and fog) with the hunt's
// animals set in front; the exit dialogue's cross-promotion tiles get placeholder art until
// the server's pictures arrive.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "art/art.h"
#include "raster.h"
#include "recipes.h"
#include "text.h"
#include "vector.h"

namespace spritegen {

namespace {

using Json = nlohmann::json;

// The carousel box is 420 x 190; drawn at 1.2 times that.
constexpr int kMissionWidth = 504, kMissionHeight = 228;
// The exit dialogue's tiles are 180 x 140; drawn at 1.6 times that.
constexpr int kPromoWidth = 288, kPromoHeight = 224;
constexpr int kSupersample = 3;

/// A scene colour ("#RRGGBB", display-encoded) in linear light; `fallback` when it is not one.
glm::vec3 display_to_linear(const Json& j, glm::vec3 fallback) {
  if (!j.is_string()) return fallback;
  const std::string& s = j.get_ref<const std::string&>();
  uint32_t v = 0;
  if (s.size() < 7 || s[0] != '#' || std::from_chars(s.data() + 1, s.data() + 7, v, 16).ptr != s.data() + 7) return fallback;
  return to_linear(glm::vec3(hex(v)));
}

glm::vec3 vec3_of(const Json& o, const char* key, glm::vec3 fallback) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_array() || it->size() != 3) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

/// Euler degrees as the scenes write them: z first, then x, then y.
glm::mat4 rotation_of(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                      glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::mat4_cast(glm::normalize(q));
}

glm::mat4 local_of(const Json& o) {
  return glm::translate(glm::mat4(1.0f), vec3_of(o, "position", glm::vec3(0.0f))) *
         rotation_of(vec3_of(o, "rotation", glm::vec3(0.0f))) * glm::scale(glm::mat4(1.0f), vec3_of(o, "scale", glm::vec3(1.0f)));
}

const Json* child(const Json& o, std::string_view name) {
  const auto it = o.find("children");
  if (it == o.end()) return nullptr;
  for (const Json& c : *it)
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

const Json* component(const Json& o, std::string_view type) {
  const auto it = o.find("components");
  if (it == o.end()) return nullptr;
  for (const Json& c : *it)
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

struct World {
  Scene3D scene;
  hf::art::TerrainDesc terrain;
  glm::vec3 start{0.0f}, destination{0.0f, 0.0f, 50.0f};
  Lighting light;
  Atmosphere air;
};

/// Adds what an object's MeshRenderer draws, then its children.
void add_object(World& w, const Json& o, const glm::mat4& parent) {
  const glm::mat4 world = parent * local_of(o);
  if (const Json* mr = component(o, "MeshRenderer")) {
    const Json& f = (*mr)["fields"];
    const std::string model = f.value("model", "");
    const std::string primitive = f.value("primitive", "");
    if (!model.empty()) {
      if (std::optional<hf::Model> m = hf::art::make_model(model, static_cast<uint32_t>(f.value("seed", 0))))
        w.scene.add_model(*m, world);
    } else if (primitive == "box") {
      const glm::vec3 size = vec3_of(f, "size", glm::vec3(1.0f));
      const glm::vec3 c = display_to_linear(f.value("color", Json()), glm::vec3(0.8f));
      w.scene.add_mesh(hf::art::make_box(size, glm::vec4(c, 1.0f)), world);
    } else if (primitive == "terrain") {
      const Json& t = f["terrain"];
      hf::art::TerrainDesc d;
      d.seed = static_cast<uint32_t>(t.value("seed", 0));
      d.size = t.value("size", 512.0f);
      d.resolution = t.value("resolution", 128);
      d.hill_height = t.value("hill_height", 28.0f);
      d.hill_spacing = t.value("hill_spacing", 150.0f);
      d.rim_height = t.value("rim_height", 24.0f);
      d.water_level = t.value("water_level", 1.2f);
      w.terrain = d;
      w.scene.add_mesh(hf::art::make_terrain(d), world);
    }
  }
  if (const auto it = o.find("children"); it != o.end())
    for (const Json& c : *it) add_object(w, c, world);
}

/// Reads world `world_index` (1-based) of a mission scene with the scene's sun and sky.
std::optional<World> load_world(const std::filesystem::path& file, int world_index, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = fmt::format("{} cannot be read", file.string());
    return std::nullopt;
  }
  Json scene;
  try {
    scene = Json::parse(in);
  } catch (const std::exception& e) {
    error = fmt::format("{} is not valid JSON: {}", file.string(), e.what());
    return std::nullopt;
  }
  const Json* levels = nullptr;
  const Json* sun = nullptr;
  const auto objects = scene.find("objects");
  if (objects == scene.end() || !objects->is_array()) {
    error = fmt::format("{} has no \"objects\" list", file.string());
    return std::nullopt;
  }
  for (const Json& o : *objects) {
    if (o.value("name", "") == "Levels") levels = &o;
    if (component(o, "Light") != nullptr) sun = &o;
  }
  const std::string world_name = fmt::format("World{}", world_index);
  const Json* world = levels != nullptr ? child(*levels, world_name) : nullptr;
  if (world == nullptr || sun == nullptr) {
    error = fmt::format("{} has no {}", file.string(), world == nullptr ? "Levels/" + world_name : std::string("object with a Light"));
    return std::nullopt;
  }
  World w;
  try {
    add_object(w, *world, glm::mat4(1.0f));
    if (const Json* s = child(*world, "PlayerStart")) w.start = vec3_of(*s, "position", w.start);
    if (const Json* d = child(*world, "commonDestination1")) w.destination = vec3_of(*d, "position", w.destination);
    const Json& l = (*component(*sun, "Light"))["fields"];
    // Light travels along the sun object's forward, so the sun lies the other way.
    w.light.to_sun = -glm::vec3(rotation_of(vec3_of(*sun, "rotation", glm::vec3(0.0f))) * glm::vec4(0, 0, 1, 0));
    w.light.sun = display_to_linear(l.value("color", Json()), glm::vec3(1.0f)) * l.value("intensity", 1.0f);
    w.light.ambient_sky = display_to_linear(l.value("ambient_sky", Json()), w.light.ambient_sky);
    w.light.ambient_ground = display_to_linear(l.value("ambient_ground", Json()), w.light.ambient_ground);
    w.air.sky = true;
    w.air.zenith = display_to_linear(l.value("sky_zenith", Json()), w.air.zenith);
    w.air.horizon = display_to_linear(l.value("sky_horizon", Json()), w.air.horizon);
    w.air.ground = display_to_linear(l.value("sky_ground", Json()), w.air.ground);
    w.air.fog = l.value("fog", false);
    w.air.fog_color = display_to_linear(l.value("fog_color", Json()), w.air.fog_color);
    w.air.fog_start = l.value("fog_start", 60.0f);
    w.air.fog_end = std::max(l.value("fog_end", 400.0f), w.air.fog_start + 1.0f);
  } catch (const std::exception& e) {
    error = fmt::format("{}: {} is not as expected: {}", file.string(), world_name, e.what());
    return std::nullopt;
  }
  return w;
}

struct Piece {
  const char* model;
  float ahead;   ///< Metres in front of the camera's ground point.
  float side;    ///< Metres to the viewer's right of the view line (negative: left).
  float facing;  ///< Heading relative to facing the camera, degrees.
  float scale = 1.0f;
};

/// Scenery scattered in front of the camera: the scenes spread theirs over the whole ground,
/// and a picture needs some close by.
struct Scatter {
  int count = 70;
  std::vector<const char*> kinds = {"grass", "grass", "grass", "grass", "grass", "grass", "bush", "bush", "rock"};
  float near = 3.0f, far = 45.0f;  ///< Metres ahead. [Limit: 0 < near < far]
  float lane = 0.0f;               ///< Half-width of a clear path along the view line, metres.
};

struct Shot {
  int mission;             ///< Whose scene (1..3).
  int world;               ///< Which of its worlds (1..11).
  float eye_back;          ///< Camera behind the level's start, metres.
  float eye_height;        ///< Camera above the ground, metres.
  float turn;              ///< View turned from start-to-destination, degrees (positive: right).
  std::vector<Piece> pieces;
  Scatter scatter;
  float fov = 32.0f;       ///< Degrees, vertical.
  float look_ahead = 40.0f;  ///< The camera aims this far ahead, metres,
  float aim_height = 2.5f;   ///< and this far above the ground there, metres.
};

/// Renders a shot of a mission's world at the given size.
Made landscape(Context& ctx, const Shot& shot, int width, int height) {
  std::string error;
  const std::filesystem::path file = ctx.assets / "scenes" / fmt::format("Mission{}.json", shot.mission);
  std::optional<World> loaded = load_world(file, shot.world, error);
  if (!loaded) return {{}, error};
  World& w = *loaded;
  glm::vec3 dir = w.destination - w.start;
  dir.y = 0.0f;
  dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : glm::vec3(0, 0, 1);
  dir = glm::vec3(rotation_of({0.0f, -shot.turn, 0.0f}) * glm::vec4(dir, 0.0f));
  // The picture is mirrored like the game's cameras, so the viewer's right is the world's left
  // of the view direction.
  const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), dir));
  auto ground = [&](glm::vec3 p) {
    p.y = hf::art::terrain_surface_height(w.terrain, p.x, p.z);
    return p;
  };
  const glm::vec3 foot = ground(w.start - dir * shot.eye_back);
  auto place_model = [&](const char* name, uint32_t seed, glm::vec3 at, float heading, float scale) {
    std::optional<hf::Model> model = hf::art::make_model(name, seed);
    if (!model) return false;
    w.scene.add_model(*model, glm::translate(glm::mat4(1.0f), at) * rotation_of({0.0f, heading, 0.0f}) *
                                  glm::scale(glm::mat4(1.0f), glm::vec3(scale)));
    return true;
  };
  for (const Piece& p : shot.pieces) {
    const glm::vec3 at = ground(foot + dir * p.ahead + right * p.side);
    const glm::vec3 to_cam = foot - at;
    if (!place_model(p.model, 0, at, glm::degrees(std::atan2(to_cam.x, to_cam.z)) + p.facing, p.scale))
      return {{}, fmt::format("hf::art has no model '{}'", p.model)};
  }
  hf::art::Rng rng(static_cast<uint32_t>(1000 * shot.mission + shot.world));
  const int kinds = static_cast<int>(shot.scatter.kinds.size());
  for (int i = 0; i < shot.scatter.count && kinds > 0; ++i) {
    const float ahead = rng.range(shot.scatter.near, shot.scatter.far);
    const float side = rng.range(-1.0f, 1.0f) * (ahead * 0.75f + 2.0f);
    const char* kind = shot.scatter.kinds[static_cast<size_t>(rng.range_int(0, kinds - 1))];
    const float heading = rng.range(0.0f, 360.0f);
    if (std::abs(side) < shot.scatter.lane) continue;
    if (!place_model(kind, static_cast<uint32_t>(i), ground(foot + dir * ahead + right * side), heading, 1.0f))
      return {{}, fmt::format("hf::art has no model '{}'", kind)};
  }
  View view;
  view.fov_y_degrees = shot.fov;
  view.eye = foot + glm::vec3(0.0f, shot.eye_height, 0.0f);
  view.target = ground(foot + dir * shot.look_ahead) + glm::vec3(0.0f, shot.aim_height, 0.0f);
  view.near_plane = 0.3f;
  RenderSettings rs;
  rs.width = width;
  rs.height = height;
  rs.supersample = kSupersample;
  rs.shadow_map = 4096;
  return {render(w.scene, view, w.light, w.air, rs), {}};
}

/// Darkens the picture towards its edges: the eye goes to the middle, and the carousel's
/// arrows and the tiles' edges sit on calm ground.
void vignette(Image& img, float strength) {
  const glm::vec2 size(static_cast<float>(img.width), static_cast<float>(img.height));
  fill(img, rounded_box(size * 0.5f, size * 0.5f, 0.0f), [&](glm::vec2 p) {
    const glm::vec2 q = (p / size - 0.5f) * 2.0f;
    return hex(0x000000, strength * glm::smoothstep(0.55f, 1.45f, glm::length(q * glm::vec2(0.8f, 1.0f))));
  });
}

Made mission(Context& ctx, const Shot& shot) {
  Made made = landscape(ctx, shot, kMissionWidth, kMissionHeight);
  if (made.error.empty()) vignette(made.image, 0.55f);
  return made;
}

/// A title strip along the bottom of a promotion tile.
std::string title_strip(Context& ctx, Image& img, const char* title, glm::vec4 band) {
  const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
  fill(img, rounded_box({w * 0.5f, h - 26.0f}, {w * 0.5f, 26.0f}, 0.0f), band);
  fill(img, rounded_box({w * 0.5f, h - 52.0f}, {w * 0.5f, 1.5f}, 0.0f), hex(0xFFD24A));
  TextResult text = ctx.fonts.line(title, "Noto Sans:bold", 30);
  if (!text.error.empty()) return text.error;
  const float scale = std::min(1.0f, (w - 24.0f) / static_cast<float>(text.image.width));
  const glm::vec2 at = glm::floor(glm::vec2((w - static_cast<float>(text.image.width) * scale) * 0.5f,
                                            h - 26.0f - static_cast<float>(text.image.height) * scale * 0.5f));
  composite(img, tinted(blurred(text.image, 2), hex(0x000000, 0.7f)), at + glm::vec2(0.0f, 2.0f), scale);
  composite(img, tinted(text.image, hex(0xFFF4D6)), at, scale);
  return {};
}

/// "Safari Sniper": the savanna through a rifle scope.
Made promo_sniper(Context& ctx) {
  Shot shot{2, 5, 10.0f, 7.0f, 6.0f, {{"giraffe", 60.0f, 1.6f, 80.0f}, {"giraffe", 72.0f, -5.5f, 120.0f, 0.85f}}};
  shot.fov = 12.0f;
  shot.look_ahead = 60.0f;
  shot.aim_height = 3.0f;
  shot.scatter.near = 40.0f;
  shot.scatter.far = 110.0f;
  shot.scatter.lane = 6.0f;
  Made made = landscape(ctx, shot, kPromoWidth, kPromoHeight);
  if (!made.error.empty()) return made;
  Image& img = made.image;
  const glm::vec2 c(kPromoWidth * 0.5f, (kPromoHeight - 52.0f) * 0.5f + 4.0f);
  const float r = 82.0f;
  // Outside the glass is the scope's black tube; inside, the reticle.
  fill(img, subtract(rounded_box(glm::vec2(kPromoWidth, kPromoHeight) * 0.5f, glm::vec2(kPromoWidth, kPromoHeight) * 0.5f, 0.0f),
                     circle(c, r)),
       hex(0x0B0F0C, 0.93f), 2.0f);
  fill(img, edge_band(circle(c, r), 5.0f), hex(0x1A1F1B));
  fill(img, intersect(circle(c, r), subtract(circle(c, r + 40.0f), circle(c - glm::vec2(0.0f, 0.0f), r - 18.0f))), hex(0x000000, 0.35f),
       16.0f);
  const glm::vec4 ink = hex(0x101010, 0.9f);
  fill(img, rounded_box(c, {r, 0.9f}, 0.0f), ink);
  fill(img, rounded_box(c, {0.9f, r}, 0.0f), ink);
  for (float sgn : {-1.0f, 1.0f}) {
    fill(img, rounded_box(c + glm::vec2(sgn * r * 0.62f, 0.0f), {r * 0.3f, 2.4f}, 0.0f), ink);
    fill(img, rounded_box(c + glm::vec2(0.0f, sgn * r * 0.62f), {2.4f, r * 0.3f}, 0.0f), ink);
  }
  fill(img, edge_band(circle(c, 9.0f), 1.6f), hex(0xD8281E, 0.95f));
  if (std::string why = title_strip(ctx, img, "SAFARI SNIPER", hex(0x3A2410, 0.92f)); !why.empty()) return {{}, why};
  return made;
}

/// "Jungle Rally": a jeep charging down a green valley among trees.
Made promo_rally(Context& ctx) {
  Shot shot{1, 6, 4.0f, 1.8f, -8.0f, {{"rubicon", 12.0f, 0.6f, 35.0f}}};
  shot.fov = 36.0f;
  shot.look_ahead = 30.0f;
  shot.aim_height = 0.0f;
  shot.scatter.count = 110;
  shot.scatter.kinds = {"broadleaf", "broadleaf", "pine", "bush", "bush", "bush", "grass", "grass"};
  shot.scatter.near = 5.0f;
  shot.scatter.far = 70.0f;
  shot.scatter.lane = 5.0f;
  Made made = landscape(ctx, shot, kPromoWidth, kPromoHeight);
  if (!made.error.empty()) return made;
  vignette(made.image, 0.5f);
  if (std::string why = title_strip(ctx, made.image, "JUNGLE RALLY", hex(0x1F3A1C, 0.92f)); !why.empty()) return {{}, why};
  return made;
}

}  // namespace

std::vector<Recipe> scene_recipes() {
  std::vector<Recipe> out;
  // Each mission shows one of its hunts: the herd in front of the ground it roams.
  const Shot shots[] = {
      {1, 1, 10.0f, 2.6f, 0.0f, {{"stag", 13.0f, 4.0f, 70.0f}, {"stag", 19.0f, 8.5f, 100.0f, 0.9f}, {"stag", 26.0f, -7.0f, 125.0f}}},
      {2, 2, 10.0f, 2.6f, 0.0f, {{"lion", 12.0f, 3.5f, 55.0f}, {"lion", 18.0f, -4.5f, 105.0f, 0.92f}}},
      {3, 11, 12.0f, 2.8f, 0.0f, {{"dino", 22.0f, 5.0f, 50.0f}}},
  };
  for (int m = 1; m <= 3; ++m)
    out.push_back({fmt::format("mission_{}", m), [shot = shots[m - 1]](Context& ctx) { return mission(ctx, shot); }});
  out.push_back({"hot_game_0", [](Context& ctx) { return promo_sniper(ctx); }});
  out.push_back({"hot_game_1", [](Context& ctx) { return promo_rally(ctx); }});
  return out;
}

}  // namespace spritegen
