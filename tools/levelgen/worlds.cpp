#include "worlds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <cstdio>
#include <set>

#include <fmt/format.h>

#include "art/art.h"
#include "rng.h"

namespace levelgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// The rim of every ground rises from this far out (62 % of the half side, as the terrain
// generator shapes it): everything the level uses stays inside it.
constexpr float kPlayRadius = 100.0f;
constexpr float kRimHeight = 26.0f;
// Where the player's car starts and the way it faces (+z): the animals are placed ahead.
constexpr glm::vec2 kStartWanted{0.0f, -70.0f};
// A point counts as dry ground this high above the water, and as flat enough when the ground
// rises less than kMaxRise over kSlopeProbe metres in any direction (about 22 degrees): the
// car must be able to drive there and an animal to stand.
constexpr float kDryMargin = 0.5f;
// The start, the spawns and the paths between them keep further from the water: on grass,
// so the car is not driven into a lake on its way to the animals.
constexpr float kGrassMargin = 1.5f;
constexpr float kLineStep = 4.0f;
constexpr float kSlopeProbe = 3.0f;
constexpr float kMaxRise = 1.2f;
// The car is dropped this far above its start point so it settles onto its wheels.
constexpr float kStartDrop = 1.2f;
// How far ahead of the car the animals are spawned: out of the alarm radius (15 m) of even
// the first frames, close enough to be seen through the fog.
constexpr float kSpawnNear = 55.0f;
constexpr float kSpawnFar = 95.0f;
constexpr float kSpawnArcDegrees = 55.0f;
// Predators are spawned just beyond their own alarm distance from the start: the player is
// not upon them the moment they appear, and their first steps (each fresh spawn heads for the
// common destination for a few seconds) bring a player who waits within their notice as
// surely as one who drives up.
constexpr float kStalkNear = 2.0f;
constexpr float kStalkFar = 5.0f;
// That ring is narrow, so predators are spread over a wider arc ahead than prey, and where it
// has no room the ring is widened outwards in steps.
constexpr float kStalkArcDegrees = 80.0f;
constexpr float kStalkWidenStep = 4.0f;
constexpr float kStalkWidenMax = 16.0f;
// The designed alarm distance, for a creature template that sets none.
constexpr float kDesignAlarm = 15.0f;
// Where creatures found standing still gather: in a predator level, between the start and the
// spawns, so a prowling pack drifts towards the player; in a prey level, further out.
constexpr float kPredatorMeetAhead = 20.0f;
constexpr float kPreyMeetAhead = 60.0f;
// Nothing else is put this close to a spawn, a start or another placed thing.
constexpr float kKeepClear = 9.0f;

// The ground's mesh heights: the grid samples once, then the two triangles of a cell, as the
// terrain mesh cuts them (along the (x0, z0)-(x1, z1) diagonal). Placement asks millions of
// times, and the height function itself is far too slow for that.
struct Ground {
  explicit Ground(const hf::art::TerrainDesc& d) : desc(d), n(d.resolution + 1), cell(d.size / static_cast<float>(d.resolution)) {
    samples.resize(static_cast<size_t>(n * n));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        samples[static_cast<size_t>(j * n + i)] = hf::art::terrain_height(d, origin() + static_cast<float>(i) * cell,
                                                                          origin() + static_cast<float>(j) * cell);
  }
  hf::art::TerrainDesc desc;
  int n;
  float cell;
  std::vector<float> samples;
  float origin() const { return -0.5f * desc.size; }
  float sample(int i, int j) const {
    return samples[static_cast<size_t>(std::clamp(j, 0, n - 1) * n + std::clamp(i, 0, n - 1))];
  }
  float height(float x, float z) const {
    const float gx = std::clamp((x - origin()) / cell, 0.0f, static_cast<float>(n - 1));
    const float gz = std::clamp((z - origin()) / cell, 0.0f, static_cast<float>(n - 1));
    const int i = std::min(static_cast<int>(gx), n - 2), j = std::min(static_cast<int>(gz), n - 2);
    const float u = gx - static_cast<float>(i), v = gz - static_cast<float>(j);
    const float a = sample(i, j), b = sample(i + 1, j), c = sample(i + 1, j + 1), e = sample(i, j + 1);
    return u >= v ? a + (b - a) * u + (c - b) * v : a + (c - e) * u + (e - a) * v;
  }
  glm::vec3 on(glm::vec2 p) const { return {p.x, height(p.x, p.y), p.y}; }
  bool dry(glm::vec2 p, float margin = kDryMargin) const { return height(p.x, p.y) > desc.water_level + margin; }
  bool dry_line(glm::vec2 a, glm::vec2 b) const {
    const int steps = std::max(1, static_cast<int>(glm::distance(a, b) / kLineStep));
    for (int i = 0; i <= steps; ++i)
      if (!dry(glm::mix(a, b, static_cast<float>(i) / static_cast<float>(steps)), kGrassMargin)) return false;
    return true;
  }
  bool gentle(glm::vec2 p) const {
    const float h = height(p.x, p.y);
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>(k) * kPi / 4.0f;
      const float hx = height(p.x + std::cos(a) * kSlopeProbe, p.y + std::sin(a) * kSlopeProbe);
      if (std::fabs(hx - h) > kMaxRise) return false;
    }
    return true;
  }
  bool inside(glm::vec2 p) const { return std::max(std::fabs(p.x), std::fabs(p.y)) < kPlayRadius; }
};

// Keeps placed things apart and finds the next free, dry, gentle spot.
class Placer {
 public:
  Placer(const Ground& g, Rng& rng) : g_(g), rng_(rng) {}

  void take(glm::vec2 p, float clear = kKeepClear) { taken_.push_back({p, clear}); }
  bool free(glm::vec2 p, float clear) const {
    for (const auto& [q, r] : taken_)
      if (glm::distance(p, q) < std::max(clear, r)) return false;
    return true;
  }
  /// A spot from `pick`, tried until one fits, or nothing.
  std::optional<glm::vec2> try_find(const std::function<glm::vec2()>& pick, float clear, bool need_gentle,
                                    const std::function<bool(glm::vec2)>& also) {
    for (int tries = 0; tries < 400; ++tries) {
      const glm::vec2 p = pick();
      if (g_.inside(p) && g_.dry(p) && (!need_gentle || g_.gentle(p)) && free(p, clear) && (!also || also(p))) {
        take(p, clear);
        return p;
      }
    }
    return std::nullopt;
  }
  glm::vec2 find(const std::function<glm::vec2()>& pick, float clear = kKeepClear, bool need_gentle = true,
                 const std::function<bool(glm::vec2)>& also = nullptr) {
    if (std::optional<glm::vec2> p = try_find(pick, clear, need_gentle, also)) return *p;
    // The extra rule (a dry drive from the start) is a wish; the spot's own rules are not.
    if (also)
      if (std::optional<glm::vec2> p = try_find(pick, clear, need_gentle, nullptr)) return *p;
    fmt::print(stderr, "levelgen: no spot fits every rule; taking a dry one\n");
    if (std::optional<glm::vec2> p = try_find(pick, 0.0f, false, nullptr)) return *p;
    return pick();
  }
  /// A spot between r_min and r_max from `centre`; the ring widens when nothing in it fits
  /// (a point next to a lake finds dry ground further out).
  glm::vec2 around(glm::vec2 centre, float r_min, float r_max, float clear = kKeepClear, bool need_gentle = true) {
    for (int widen = 0; widen < 5; ++widen, r_max *= 1.6f) {
      auto pick = [&] {
        const float a = rng_.range(0.0f, 2.0f * kPi);
        const float r = rng_.range(r_min, r_max);
        return centre + glm::vec2(std::cos(a), std::sin(a)) * r;
      };
      if (std::optional<glm::vec2> p = try_find(pick, clear, need_gentle, nullptr)) return *p;
    }
    return find([&] { return centre + glm::vec2(rng_.range(-r_max, r_max), rng_.range(-r_max, r_max)); }, clear,
                need_gentle);
  }

 private:
  const Ground& g_;
  Rng& rng_;
  std::vector<std::pair<glm::vec2, float>> taken_;
};

J point(std::string_view name, glm::vec3 at_position) {
  J o = object(name);
  at(o, at_position);
  return o;
}

// Root and children, as the level data wants its patrol, hiding and decoy points (world
// points in; children are placed relative to the root).
J point_group(std::string_view name, const std::vector<glm::vec3>& points, std::string_view child_prefix) {
  J root = point(name, points.front());
  for (size_t i = 1; i < points.size(); ++i)
    child(root, point(fmt::format("{}{}", child_prefix, i), points[i] - points.front()));
  return root;
}

void add_level_look(J& o, std::string_view what);

J terrain_object(const Ground& g) {
  const hf::art::TerrainDesc& d = g.desc;
  J o = object("Terrain");
  component(o, "MeshRenderer",
            J{{"primitive", "terrain"},
              {"terrain", J{{"seed", d.seed},
                            {"size", d.size},
                            {"resolution", d.resolution},
                            {"hill_height", cm(d.hill_height)},
                            {"hill_spacing", cm(d.hill_spacing)},
                            {"rim_height", cm(d.rim_height)},
                            {"water_level", cm(d.water_level)},
                            {"water", d.water_level > 0.0f}}}});
  // The collider is the drawn mesh: the same samples on the same grid, cut along the same
  // diagonal per cell (the height field collider makes its mesh so).
  J heights = J::array();
  for (float h : g.samples) heights.push_back(cm(h));
  component(o, "Collider", J{{"shape", "heightfield"},
                             {"heights", std::move(heights)},
                             {"grid_columns", d.resolution + 1},
                             {"cell_size", d.size / static_cast<float>(d.resolution)}});
  add_level_look(o, "terrain");
  return o;
}

hf::art::Bounds bounds_of(std::string_view model, uint32_t seed) {
  static std::map<std::pair<std::string, uint32_t>, hf::art::Bounds> cache;
  const auto key = std::make_pair(std::string(model), seed);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::optional<hf::Model> m = hf::art::make_model(model, seed);
  return cache[key] = m ? hf::art::model_bounds(*m) : hf::art::Bounds{};
}

// A tree or a rock stops the car, a shot and a walking animal: a box collider (the trunk of a
// tree, most of a rock) that navigation leaves out of the walkable ground.
void add_obstacle(J& o, glm::vec3 centre, glm::vec3 size) {
  component(o, "Collider", J{{"shape", "box"}, {"center", vec(centre)}, {"size", vec(size)}});
  component(o, "NavMeshModifier", J{{"area", 1}});
}

// Birds sing in the first few trees of each kind, each tree its own call, so the player hears
// the wood around them from where it stands rather than one flat loop from everywhere.
constexpr int kSingingTrees = 2;

void add_bird_song(J& tree, int index) {
  static const char* const kCalls[][2] = {{"birds_01", "birds_03"}, {"birds_02", "birds_01"}};
  component(tree, "AudioSource", J{{"volume", 0.45}, {"spatial", true}, {"min_distance", 12.0}, {"max_distance", 160.0}});
  component(tree, "AmbientCalls", J{{"clips", J::array({kCalls[index % 2][0], kCalls[index % 2][1]})},
                                    {"min_interval", 5.0}, {"max_interval", 14.0}});
}

// The level's look (Change_Texture): odd levels and level 10 in spring, the others dry. The
// terrain also retextures the trees' shared material; grass and bushes take their own.
void add_level_look(J& o, std::string_view what) {
  if (what == "terrain") {
    component(o, "Change_Texture",
              J{{"ref_ojbect_name", "terrain"}, {"ref_trees_M", kTreeMaterial},
                {"ref_trees_textrs", J::array({"trees_spring", "trees_dry"})},
                {"terrain_m", J::array({"ground_spring", "ground_dry"})}});
  } else if (what == "grass") {
    component(o, "Change_Texture", J{{"ref_ojbect_name", "grass"}, {"grass_m", J::array({"grass_spring", "grass_dry"})}});
  } else if (what == "bush") {
    component(o, "Change_Texture", J{{"ref_ojbect_name", "weed"}, {"weed_m", J::array({"weed_spring", "weed_dry"})}});
  }
}

J scenery(const Ground& g, Placer& placer, Rng& rng, glm::vec2 start) {
  J root = object("Scenery");
  struct Kind {
    const char* model;
    int count;
    float r_min, r_max;
    const char* prefix;
  };
  const Kind kinds[] = {
      {"pine", 9, 22.0f, 140.0f, "Pine"},   {"broadleaf", 8, 22.0f, 140.0f, "Tree"},
      {"rock", 8, 18.0f, 120.0f, "Rock"},   {"bush", 10, 12.0f, 110.0f, "Bush"},
      {"grass", 8, 8.0f, 80.0f, "Grass"},
  };
  for (const Kind& k : kinds) {
    for (int i = 0; i < k.count; ++i) {
      const uint32_t seed = rng.below(10);
      // Scenery may stand on slopes, but never in the water or on top of a spawn.
      const glm::vec2 p = placer.around(start + glm::vec2(0.0f, 50.0f), k.r_min, k.r_max, 6.0f, false);
      const bool rock = std::string_view(k.model) == "rock";
      glm::vec3 pos = g.on(p);
      if (rock) pos.y -= 0.25f;  // sunk a little, so no gap shows on a slope
      J o = object(fmt::format("{}{:02}", k.prefix, i + 1));
      at(o, pos);
      turned(o, {0.0f, std::round(rng.range(0.0f, 360.0f)), 0.0f});
      const bool tree = std::string_view(k.model) == "pine" || std::string_view(k.model) == "broadleaf";
      J look{{"model", k.model}, {"seed", seed}};
      if (tree) look["material"] = kTreeMaterial;
      component(o, "MeshRenderer", std::move(look));
      add_level_look(o, k.model);
      if (i < kSingingTrees && tree) add_bird_song(o, i);
      const hf::art::Bounds b = bounds_of(k.model, seed);
      if (!b.empty) {
        const glm::vec3 size = b.size();
        if (rock) {
          add_obstacle(o, (b.min + b.max) * 0.5f, size * 0.85f);
        } else if (std::string_view(k.model) == "pine" || std::string_view(k.model) == "broadleaf") {
          const float trunk = std::clamp(std::max(size.x, size.z) * 0.12f, 0.35f, 0.8f);
          const float h = size.y * 0.6f;
          add_obstacle(o, {0.0f, h * 0.5f, 0.0f}, {trunk, h, trunk});
        }
      }
      child(root, std::move(o));
    }
  }
  return root;
}

J box(std::string_view name, glm::vec3 position, glm::vec3 size, uint32_t rgb) {
  J o = object(name);
  at(o, position);
  component(o, "MeshRenderer", J{{"primitive", "box"}, {"size", vec(size)}, {"color", colour(rgb)}});
  return o;
}

// Two crates of rounds on the ground a few steps left of the start, by the driver's door, for a
// player who gets out there to pick up: nothing else is put this close to the start.
J ammo_crates(const Ground& g, glm::vec2 start) {
  J crates = object("Pickups");
  const glm::vec2 offsets[] = {{-4.0f, 1.5f}, {-4.5f, -1.5f}};
  for (size_t i = 0; i < std::size(offsets); ++i) {
    J crate = object(fmt::format("AmmoCrate{}", i + 1));
    at(crate, g.on(start + offsets[i]));
    turned(crate, {0.0f, 20.0f + 35.0f * static_cast<float>(i), 0.0f});
    component(crate, "MeshRenderer", J{{"model", "ammo_box"}});
    component(crate, "Collider", J{{"shape", "box"}, {"center", vec(glm::vec3(0.0f, 0.18f, 0.0f))},
                                   {"size", vec(glm::vec3(0.66f, 0.36f, 0.42f))}});
    component(crate, "FpsPickup", J{{"kind", "ammo"}, {"amount", 30}});
    child(crates, std::move(crate));
  }
  return crates;
}

// A windpump: a lattice pole with a fan that spins about the pole's east-west axis.
J windpump(const std::string& path, glm::vec3 base, float yaw) {
  J root = object("Windpump");
  at(root, base);
  turned(root, {0.0f, yaw, 0.0f});
  J pole = box("Pole", {0.0f, 4.5f, 0.0f}, {0.35f, 9.0f, 0.35f}, 0x8A8F94);
  add_obstacle(pole, {0.0f, 0.0f, 0.0f}, {0.6f, 9.0f, 0.6f});
  child(root, std::move(pole));
  child(root, box("Tail", {-1.2f, 9.0f, 0.0f}, {2.2f, 0.8f, 0.05f}, 0xB33A2E));
  J rotor = object("Rotor");
  at(rotor, {0.45f, 9.0f, 0.0f});
  component(rotor, "Rotate_Object", J{{"Object", path + "/Windpump/Rotor"}, {"ref_ojbect_type", "rarefan"}});
  for (int b = 0; b < 6; ++b) {
    J blade = box(fmt::format("Blade{}", b + 1), {0.0f, 0.0f, 0.0f}, {0.06f, 2.6f, 0.35f}, 0xD9D4C7);
    turned(blade, {static_cast<float>(b) * 30.0f, 0.0f, 0.0f});
    child(rotor, std::move(blade));
  }
  child(root, std::move(rotor));
  return root;
}

// A hunting stand with two lamps that blink together.
J lamp_stand(const std::string& path, glm::vec3 base, float yaw) {
  J root = object("HuntingStand");
  at(root, base);
  turned(root, {0.0f, yaw, 0.0f});
  const uint32_t wood = 0x6E4B2E;
  for (int k = 0; k < 4; ++k) {
    const float x = (k % 2 == 0) ? -1.1f : 1.1f;
    const float z = (k < 2) ? -1.1f : 1.1f;
    child(root, box(fmt::format("Leg{}", k + 1), {x, 1.6f, z}, {0.2f, 3.2f, 0.2f}, wood));
  }
  J deck = box("Deck", {0.0f, 3.25f, 0.0f}, {2.6f, 0.2f, 2.6f}, 0x8C6239);
  add_obstacle(deck, {0.0f, -1.6f, 0.0f}, {2.6f, 3.4f, 2.6f});
  child(root, std::move(deck));
  child(root, box("Roof", {0.0f, 5.0f, 0.0f}, {3.0f, 0.15f, 3.0f}, 0x4F3A24));
  for (int k = 0; k < 2; ++k) {
    J lamp = object(fmt::format("Lamp{}", k + 1));
    at(lamp, {k == 0 ? -1.3f : 1.3f, 4.6f, 1.3f});
    component(lamp, "MeshRenderer", J{{"primitive", "sphere"}, {"size", vec(glm::vec3(0.35f))}, {"color", colour(0xFFD23F)}});
    child(root, std::move(lamp));
  }
  component(root, "Light_Effects", J{{"Light1", path + "/HuntingStand/Lamp1"}, {"Light2", path + "/HuntingStand/Lamp2"}});
  return root;
}

// A few birds circling high over the ground: a turntable with the birds on its rim.
J circling_birds(const std::string& path, glm::vec3 centre, Rng& rng) {
  J root = object("CirclingBirds");
  at(root, centre);
  component(root, "Rotate_Object", J{{"Object", path + "/CirclingBirds"}, {"ref_ojbect_type", "car"}});
  const int count = 3 + static_cast<int>(rng.below(3));
  for (int i = 0; i < count; ++i) {
    const float a = static_cast<float>(i) / static_cast<float>(count) * 360.0f + rng.range(-15.0f, 15.0f);
    const float r = rng.range(14.0f, 24.0f);
    const float rad = glm::radians(a);
    J bird = object(fmt::format("Bird{}", i + 1));
    // The turntable turns anticlockwise seen from above; each bird faces along the circle.
    at(bird, {std::sin(rad) * r, rng.range(-2.0f, 2.0f), std::cos(rad) * r});
    turned(bird, {0.0f, a - 90.0f, 0.0f});
    component(bird, "MeshRenderer", J{{"model", "bird"}, {"seed", rng.below(6)}, {"clip", "walk"}});
    // One of the circle calls now and then, heard going round overhead.
    if (i == 0) {
      component(bird, "AudioSource", J{{"volume", 0.5}, {"spatial", true}, {"min_distance", 12.0}, {"max_distance", 160.0}});
      component(bird, "AmbientCalls", J{{"clips", J::array({"birds_03"})}, {"min_interval", 4.0}, {"max_interval", 10.0}});
    }
    child(root, std::move(bird));
  }
  return root;
}

// A guiding arrow on the ground ahead of the start, pointing the way to the animals: chevrons
// that scroll forward (ArrowMove), laid along the ground's slope.
J guiding_arrow(const Ground& g, const std::string& path, glm::vec2 start, glm::vec2 towards) {
  constexpr float kAhead = 15.0f, kLength = 5.0f, kWidth = 1.2f, kLift = 0.12f;
  const glm::vec2 dir = glm::normalize(towards - start);
  const glm::vec2 side{dir.y, -dir.x};
  const glm::vec2 centre = start + dir * kAhead;
  const float rise = g.height(centre.x + dir.x * kLength * 0.5f, centre.y + dir.y * kLength * 0.5f) -
                     g.height(centre.x - dir.x * kLength * 0.5f, centre.y - dir.y * kLength * 0.5f);
  const float lean = g.height(centre.x + side.x * kWidth * 0.5f, centre.y + side.y * kWidth * 0.5f) -
                     g.height(centre.x - side.x * kWidth * 0.5f, centre.y - side.y * kWidth * 0.5f);
  J o = object("GuideArrow");
  at(o, g.on(centre) + glm::vec3(0.0f, kLift, 0.0f));
  turned(o, {std::round(-glm::degrees(std::atan2(rise, kLength))), std::round(glm::degrees(std::atan2(dir.x, dir.y))),
             std::round(glm::degrees(std::atan2(lean, kWidth)))});
  component(o, "MeshRenderer", J{{"primitive", "plane"}, {"size", vec(glm::vec3(kWidth, 1.0f, kLength))}, {"color", colour(0xFFFFFF)},
                                 {"material", "guide_arrow"}, {"cast_shadows", false}});
  component(o, "ArrowMove", J{{"scrollSpeed", -0.5}, {"rend", path + "/GuideArrow"}});
  return o;
}

// A hawk that circles high over where the animals gather: it keeps flying ahead (moveforward)
// while turning towards a point in the sky (MoveTargetss), which bends its way into a circle
// of about v / (RotationSpeed x 90 degrees) = 20 m.
J hawk(const Ground& g, const std::string& path, glm::vec2 over) {
  constexpr float kHeight = 32.0f, kRadius = 20.0f;
  J root = object("Hawk");
  J centre = object("Centre");
  at(centre, g.on(over) + glm::vec3(0.0f, kHeight, 0.0f));
  child(root, std::move(centre));
  J bird = object("Bird");
  at(bird, g.on(over) + glm::vec3(kRadius, kHeight, 0.0f));
  component(bird, "MeshRenderer", J{{"model", "bird"}, {"seed", 3}, {"clip", "walk"}});
  component(bird, "moveforward", J{{"isrunning", true}});
  component(bird, "MoveTargetss", J{{"Target", path + "/Hawk/Centre"}, {"RotationSpeed", 0.13}});
  child(root, std::move(bird));
  return root;
}

// Two crates of supplies behind the start, out of the car's way, whose wood follows the car
// picked (Change_Texture), with three tins on the bigger one to shoot at (the kit's FpsTarget:
// a tin falls to one hit).
J supply_crates(const Ground& g, glm::vec2 start, glm::vec2 towards) {
  const glm::vec2 dir = glm::normalize(towards - start);
  const glm::vec2 side{dir.y, -dir.x};
  const float yaw = std::round(glm::degrees(std::atan2(dir.x, dir.y)));
  J root = object("Supplies");
  const struct {
    const char* name;
    float along, across, size;
  } crates[] = {{"Crate1", -4.0f, -3.6f, 0.9f}, {"Crate2", -5.1f, -3.3f, 0.7f}};
  for (const auto& c : crates) {
    const glm::vec2 p = start + dir * c.along + side * c.across;
    // Sunk by a twentieth, so no gap shows on a slope.
    J o = box(c.name, g.on(p) + glm::vec3(0.0f, c.size * 0.45f, 0.0f), glm::vec3(c.size), 0xB08250);
    turned(o, {0.0f, yaw + 12.0f, 0.0f});
    add_obstacle(o, glm::vec3(0.0f), glm::vec3(c.size));
    component(o, "Change_Texture", J{{"ref_ojbect_name", "woodbox"}, {"woodbox_m", J::array({"crate_fresh", "crate_worn"})}});
    child(root, std::move(o));
  }
  constexpr glm::vec3 kTin{0.1f, 0.16f, 0.1f};
  const glm::vec2 top = start + dir * crates[0].along + side * crates[0].across;
  const float lid = g.height(top.x, top.y) + crates[0].size * 0.95f;
  for (int k = 0; k < 3; ++k) {
    const glm::vec2 p = top + side * (static_cast<float>(k - 1) * 0.28f);
    J tin = box(fmt::format("Tin{}", k + 1), {p.x, lid + kTin.y * 0.5f, p.y}, kTin, k == 1 ? 0xB8BCC0 : 0xB0352A);
    component(tin, "Collider", J{{"shape", "box"}, {"size", vec(kTin)}});
    component(tin, "FpsTarget", J{{"health", 1.0}, {"destroy_when_dead", true}});
    child(root, std::move(tin));
  }
  return root;
}

void collect_paths(const J& node, const std::string& prefix, std::set<std::string>& out) {
  if (!node.contains("children")) return;
  for (const J& c : node["children"]) {
    const std::string p = prefix.empty() ? c["name"].get<std::string>() : prefix + "/" + c["name"].get<std::string>();
    out.insert(p);
    collect_paths(c, p, out);
  }
}

// Which template strings are references: "." (the root) and nested paths ("Patrol/P0") always;
// a bare child name only in a field named ref_..., since bare names also spell enum values
// (a hit zone called "Head" has Selected_Body_Part "Head").
bool is_reference(const std::string& s, const std::set<std::string>& paths, bool ref_field) {
  if (s == ".") return true;
  if (paths.count(s) == 0) return false;
  return ref_field || s.find('/') != std::string::npos;
}

void rewrite_refs(J& value, const std::set<std::string>& paths, const std::string& scene_path, bool ref_field) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    if (is_reference(s, paths, ref_field)) value = s == "." ? scene_path : scene_path + "/" + s;
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      rewrite_refs(it.value(), paths, scene_path, it.key().rfind("ref_", 0) == 0);
  } else if (value.is_array()) {
    for (J& v : value) rewrite_refs(v, paths, scene_path, ref_field);
  }
}

void rewrite_components(J& node, const std::set<std::string>& paths, const std::string& scene_path) {
  if (node.contains("components"))
    for (J& c : node["components"])
      if (c.contains("fields")) rewrite_refs(c["fields"], paths, scene_path, false);
  if (node.contains("children"))
    for (J& c : node["children"]) rewrite_components(c, paths, scene_path);
}

}  // namespace

float Templates::alarm_of(const std::string& templ) const {
  const auto it = alarm.find(templ);
  return it != alarm.end() ? it->second : kDesignAlarm;
}

hf::art::TerrainDesc ground_of(const LevelPlan& plan) {
  hf::art::TerrainDesc d;
  d.seed = plan.seed;
  d.size = kGroundSize;
  d.resolution = kGroundCells;
  d.hill_height = plan.hill_height;
  d.hill_spacing = plan.hill_spacing;
  d.rim_height = kRimHeight;
  d.water_level = plan.water_level;
  return d;
}

J inline_template(const J& templ, const std::string& name, const std::string& path) {
  std::set<std::string> paths;
  collect_paths(templ, "", paths);
  J o = J::object();
  o["name"] = name;
  for (auto it = templ.begin(); it != templ.end(); ++it)
    if (it.key() != "name" && it.key() != "comment") o[it.key()] = it.value();
  rewrite_components(o, paths, path);
  return o;
}

J level_materials() {
  const auto tint = [](const char* name, uint32_t rgb) { return J{{"name", name}, {"color", colour(rgb)}}; };
  // A tree texture's texels are a metre across: the leaves' faces take one each, uncut.
  J trees{{"name", kTreeMaterial}, {"main_texture", "trees_spring"}, {"texture_metres", 16.0}};
  J arrow{{"name", "guide_arrow"}, {"main_texture", "arrow_chevrons"}, {"texture_metres", 1.2}};
  J o = object("Materials");
  component(o, "MaterialLibrary",
            J{{"materials", J::array({trees, arrow, tint("ground_spring", 0xFFFFFF), tint("ground_dry", 0xF0D8A8),
                                      tint("grass_spring", 0xFFFFFF), tint("grass_dry", 0xE8C878),
                                      tint("weed_spring", 0xFFFFFF), tint("weed_dry", 0xD8B888),
                                      tint("crate_fresh", 0xFFFFFF), tint("crate_worn", 0x9A8470),
                                      tint("deer_fawn", 0xFFFFFF), tint("deer_russet", 0xE8A078),
                                      tint("deer_grey", 0xB8B4AC)})}});
  return o;
}

World build_world(const LevelPlan& plan, const Templates& templates) {
  World w;
  w.path = fmt::format("Levels/World{}", plan.level);
  Ground g(ground_of(plan));
  Rng rng(plan.seed * 7919ull + 17ull);
  Placer placer(g, rng);

  J world = object(fmt::format("World{}", plan.level));
  inactive(world);
  // Animals of up to 2 m radius walk it; cells of 0.6 m are fine enough on open ground and keep
  // the build of a whole level's mesh short.
  component(world, "NavMeshSurface",
            J{{"cell_size", 0.6}, {"cell_height", 0.25}, {"agent_radius", 0.5}, {"agent_height", 2.0},
              {"agent_max_climb", 0.7}, {"agent_max_slope", 40.0}, {"tile_size", 64}, {"agent_capacity", 128}});
  child(world, terrain_object(g));

  // The start: the nearest dry, gentle spot to where starts are wanted.
  const glm::vec2 start = placer.find([&] { return kStartWanted + glm::vec2(rng.range(-25.0f, 25.0f), rng.range(-15.0f, 15.0f)); },
                                      14.0f, true, [&](glm::vec2 p) { return g.dry(p, kGrassMargin); });
  w.start_position = g.on(start) + glm::vec3(0.0f, kStartDrop, 0.0f);
  child(world, point("PlayerStart", w.start_position));
  w.start = w.path + "/PlayerStart";

  const bool predators = plan.animal.predator;
  const glm::vec2 meet = placer.around(start + glm::vec2(0.0f, predators ? kPredatorMeetAhead : kPreyMeetAhead), 0.0f,
                                       predators ? 8.0f : 20.0f, predators ? 6.0f : 12.0f);
  child(world, point("commonDestination1", g.on(meet)));
  const float alarm = templates.alarm_of(plan.animal.templ);
  const float spawn_near = predators ? alarm + kStalkNear : kSpawnNear;
  const float spawn_far = predators ? alarm + kStalkFar : kSpawnFar;
  const float spawn_arc = predators ? kStalkArcDegrees : kSpawnArcDegrees;

  auto ahead = [&](float r_min, float r_max, float arc_degrees) {
    return [&, r_min, r_max, arc_degrees] {
      const float a = glm::radians(rng.range(-arc_degrees, arc_degrees));
      const float r = rng.range(r_min, r_max);
      return start + glm::vec2(std::sin(a), std::cos(a)) * r;
    };
  };
  for (int e = 1; e <= plan.entries; ++e) {
    auto dry_drive = [&](glm::vec2 p) { return g.dry_line(start, p); };
    // Where the narrow ring of a predator has no room left, a little further out before any
    // rule of the spot itself is given up (the dry drive there is only a wish).
    std::optional<glm::vec2> found;
    for (const bool drive : {true, false})
      for (float widen = 0.0f; !found && predators && widen <= kStalkWidenMax; widen += kStalkWidenStep)
        found = placer.try_find(ahead(spawn_near, spawn_far + widen, spawn_arc), 14.0f, true,
                                drive ? std::function<bool(glm::vec2)>(dry_drive) : nullptr);
    const glm::vec2 spawn = found ? *found : placer.find(ahead(spawn_near, spawn_far, spawn_arc), 14.0f, true, dry_drive);
    std::vector<glm::vec3> patrol{g.on(spawn + glm::vec2(0.0f, 4.0f))};
    for (int k = 0; k < 3; ++k) patrol.push_back(g.on(placer.around(spawn, 6.0f, 14.0f, 3.0f)));
    const glm::vec2 away = glm::normalize(spawn - start);
    std::vector<glm::vec3> hide{g.on(placer.around(spawn + away * 22.0f, 0.0f, 6.0f, 3.0f))};
    for (int k = 0; k < 2; ++k) hide.push_back(g.on(placer.around(spawn + away * 28.0f, 0.0f, 10.0f, 3.0f)));
    const glm::vec2 side{away.y, -away.x};
    std::vector<glm::vec3> decoy{g.on(placer.around(spawn + side * 30.0f, 0.0f, 8.0f, 3.0f))};
    decoy.push_back(g.on(placer.around(spawn - side * 30.0f, 0.0f, 8.0f, 3.0f)));
    child(world, point(fmt::format("Spawn{}", e), g.on(spawn)));
    child(world, point_group(fmt::format("Patrol{}", e), patrol, "P"));
    child(world, point_group(fmt::format("Hide{}", e), hide, "H"));
    child(world, point_group(fmt::format("Decoy{}", e), decoy, "D"));
    w.entries.push_back({fmt::format("{}/Spawn{}", w.path, e), fmt::format("{}/Patrol{}", w.path, e),
                         fmt::format("{}/Hide{}", w.path, e), fmt::format("{}/Decoy{}", w.path, e)});
  }

  if (plan.soldiers > 0) {
    J posts = object("Soldiers");
    for (int s = 1; s <= plan.soldiers; ++s) {
      const std::string name = fmt::format("Post{}", s);
      const glm::vec2 p = placer.find(ahead(45.0f, 80.0f, 70.0f), 16.0f);
      J post = inline_template(templates.soldier, name, w.path + "/Soldiers/" + name);
      at(post, g.on(p));
      turned(post, {0.0f, std::round(rng.range(0.0f, 360.0f)), 0.0f});
      child(posts, std::move(post));
    }
    child(world, std::move(posts));
  }
  if (plan.ambient > 0) {
    J herd = object("Wildlife");
    for (int a = 1; a <= plan.ambient; ++a) {
      const std::string name = fmt::format("Deer{}", a);
      const glm::vec2 p = placer.around(start, 40.0f, 90.0f);
      J deer = inline_template(templates.deer, name, w.path + "/Wildlife/" + name);
      at(deer, g.on(p));
      turned(deer, {0.0f, std::round(rng.range(0.0f, 360.0f)), 0.0f});
      child(herd, std::move(deer));
    }
    child(world, std::move(herd));
  }
  if (plan.windpump) {
    const glm::vec2 p = placer.around(start, 30.0f, 60.0f, 8.0f);
    child(world, windpump(w.path, g.on(p), std::round(rng.range(0.0f, 360.0f))));
  }
  if (plan.lamps) {
    const glm::vec2 p = placer.around(start, 20.0f, 45.0f, 8.0f);
    child(world, lamp_stand(w.path, g.on(p), std::round(rng.range(0.0f, 360.0f))));
  }
  if (plan.circling_birds) {
    const glm::vec2 p = start + glm::vec2(rng.range(-30.0f, 30.0f), rng.range(40.0f, 80.0f));
    child(world, circling_birds(w.path, g.on(p) + glm::vec3(0.0f, 26.0f, 0.0f), rng));
  }
  child(world, scenery(g, placer, rng, start));
  child(world, ammo_crates(g, start));
  child(world, guiding_arrow(g, w.path, start, meet));
  child(world, hawk(g, w.path, meet));
  child(world, supply_crates(g, start, meet));
  w.object = std::move(world);
  return w;
}

J level_meta(const LevelPlan& plan, const World& world) {
  J entries = J::array();
  for (const EntryPoints& e : world.entries)
    entries.push_back(J{{"ref_desire_enemy_Meta", J{{"ref_StartingPOS", e.spawn},
                                                    {"ref_Petroling_POS_Root", e.patrol},
                                                    {"ref_Hiding_POS_Root", e.hide},
                                                    {"ref_Fake_Targets_POS_Root", e.decoy}}}});
  J fields{{"ref_SelectedEnemy", plan.animal.kind},
           {"ref_World", world.path},
           {"ref_PlayerPOS", world.start},
           {"ref_LevelTime", plan.time_budget},
           {"ref_desire_Level", J{{"ref_total_Waves", plan.waves}, {"ref_TotalEnemeis", std::move(entries)}}}};
  // The dino has no enemy kind of its own: its level names the template's place directly.
  if (plan.animal.kind == "none") fields["ref_selected_enemyIndex"] = kDinoTemplateIndex;
  J o = object(fmt::format("Level{}", plan.level));
  component(o, "LevelMeta", std::move(fields));
  return o;
}

}  // namespace levelgen
