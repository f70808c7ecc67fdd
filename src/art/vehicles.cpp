#include "art/vehicles.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "art/mesh_builder.h"
#include "art/model_builder.h"

namespace hf::art {
namespace {

constexpr float kPi = 3.14159265358979f;

/// Paint varies this much in brightness between seeds: enough to tell two cars apart.
constexpr float kPaintVariation = 0.1f;

glm::vec4 tint(glm::vec4 c, float f) {
  return glm::vec4(glm::clamp(glm::vec3(c) * f, 0.0f, 1.0f), c.a);
}

glm::vec4 paint(uint32_t hex, uint32_t seed) {
  if (seed == 0) return srgb(hex);
  Rng rng(hash_u32(seed, 0xca5u));
  return tint(srgb(hex), 1.0f + rng.range(-kPaintVariation, kPaintVariation));
}

/// Box given by its two corners in model space.
void add_box(ModelBuilder& b, int part, glm::vec3 lo, glm::vec3 hi, glm::vec4 c) {
  b.add(part, make_box(glm::abs(hi - lo), c), place((lo + hi) * 0.5f));
}

/// Box and its mirror across x = 0, given by the corners of the right-hand (+x) one.
void add_box_pair(ModelBuilder& b, int part, glm::vec3 lo, glm::vec3 hi, glm::vec4 c) {
  b.add_mirrored(part, make_box(glm::abs(hi - lo), c), place((lo + hi) * 0.5f));
}

struct WheelStyle {
  float radius;  ///< m
  float width;   ///< m
  glm::vec4 tire;
  glm::vec4 rim;
  bool knobby;   ///< Tread blocks round the tyre (off-road look).
  int segments;  ///< Sides of the tyre polygon. [Limit: a multiple of 4, so it is as tall as long]
};

/// Wheel centred on the origin, axle along x. The tyre's polygon is sized so a flat, not a
/// corner, meets the ground at exactly the tread radius: the hub height then equals the radius.
MeshData make_wheel(const WheelStyle& s) {
  MeshData w;
  const glm::mat4 axis_x = place({0, 0, 0}, {0, 0, 90.0f});
  const float flat_to_corner = 1.0f / std::cos(kPi / static_cast<float>(s.segments));
  const float tread = s.knobby ? s.radius * 0.94f : s.radius;
  MeshData tyre =
      make_cylinder(tread * flat_to_corner, tread * flat_to_corner, s.width, s.segments, s.tire);
  append(w, tyre, axis_x * place({0, -s.width * 0.5f, 0}));
  MeshData rim =
      make_cylinder(s.radius * 0.58f, s.radius * 0.5f, s.width * 0.56f, s.segments, s.rim);
  append(w, rim, axis_x * place({0, 0, 0}));
  append(w, rim, axis_x * place({0, 0, 0}, {0, 0, 180.0f}));
  MeshData hub =
      make_cylinder(s.radius * 0.18f, s.radius * 0.12f, s.width * 0.64f, 6, tint(s.rim, 0.7f));
  append(w, hub, axis_x);
  append(w, hub, axis_x * place({0, 0, 0}, {0, 0, 180.0f}));
  if (s.knobby) {
    // Tread blocks sit on the tyre's flats and reach out to the full radius.
    MeshData knob =
        make_box({s.width * 0.9f, s.radius * 0.16f, s.radius * 0.22f}, tint(s.tire, 1.3f));
    for (int i = 0; i < s.segments; ++i) {
      float a = 360.0f * static_cast<float>(i) / static_cast<float>(s.segments);
      append(w, knob, place({0, 0, 0}, {a, 0, 0}) * place({0, s.radius * 0.92f, 0}));
    }
  }
  return w;
}

struct Axles {
  float track_half;  ///< Hub distance from the centre line, m.
  float front_z;     ///< m
  float back_z;      ///< m
};

/// Where every car's hubs stand: on the physics wheels.
constexpr Axles kCarAxles{kCarTrack * 0.5f, kCarWheelBase * 0.5f, -kCarWheelBase * 0.5f};

/// Moves a vertex along z by `to_z` and turns its normal as a stretch of `dz_per_z` along z
/// would (the inverse transpose of that scale).
void move_along_z(Vertex& v, float to_z, float dz_per_z) {
  v.position.z = to_z;
  const glm::vec3 n{v.normal.x, v.normal.y, v.normal.z / dz_per_z};
  v.normal = glm::normalize(n);
}

/// Lengthens a body drawn shorter than the wheelbase behind its cabin: everything behind
/// `band_back` moves back by `extra` and the band up to `band_front` stretches to fill the gap,
/// so what lies on either side keeps its shape. Only plain boxes (floor, sides) should cross
/// the band; anything slanted in it would lean.
void lengthen_behind(MeshData& m, float band_back, float band_front, float extra) {
  const float band = band_front - band_back;
  const float stretch = (band + extra) / band;
  for (Vertex& v : m.vertices) {
    const float z = v.position.z;
    if (z >= band_front) continue;
    if (z <= band_back) v.position.z = z - extra;
    else move_along_z(v, band_front - (band_front - z) * stretch, stretch);
  }
}

/// Stretches a whole body along z about z = 0.
void stretch_along_z(MeshData& m, float stretch) {
  for (Vertex& v : m.vertices) move_along_z(v, v.position.z * stretch, stretch);
}

void add_wheels(ModelBuilder& b, int body, const Axles& a, const WheelStyle& s) {
  MeshData wheel = make_wheel(s);
  const std::array<std::pair<const char*, glm::vec3>, 4> hubs = {{
      {"wheel_fl", {-a.track_half, s.radius, a.front_z}},
      {"wheel_fr", {a.track_half, s.radius, a.front_z}},
      {"wheel_bl", {-a.track_half, s.radius, a.back_z}},
      {"wheel_br", {a.track_half, s.radius, a.back_z}},
  }};
  for (const auto& [name, hub] : hubs) {
    int part = b.add_part(name, body, hub);
    b.add(part, wheel, place(hub));
  }
}

void add_headlights(ModelBuilder& b, int part, glm::vec3 right, float radius, glm::vec4 lens,
                    glm::vec4 bezel) {
  b.add_mirrored(part, make_cylinder(radius * 1.2f, radius * 1.2f, 0.04f, 8, bezel),
                 place(right, {90.0f, 0, 0}));
  b.add_mirrored(part, make_cylinder(radius, radius, 0.06f, 8, lens), place(right, {90.0f, 0, 0}));
}

void add_steering_wheel(ModelBuilder& b, int part, glm::vec3 centre, glm::vec4 c) {
  // Column and a thin octagonal rim, tilted towards the driver.
  b.add(part, make_tube(centre + glm::vec3(0, -0.25f, 0.3f), centre, 0.02f, 0.02f, 4, c));
  MeshData rim;
  for (int i = 0; i < 8; ++i) {
    float a0 = 2.0f * kPi * static_cast<float>(i) / 8.0f,
          a1 = 2.0f * kPi * static_cast<float>(i + 1) / 8.0f;
    append(rim, make_tube({std::cos(a0) * 0.18f, std::sin(a0) * 0.18f, 0},
                          {std::cos(a1) * 0.18f, std::sin(a1) * 0.18f, 0}, 0.018f, 0.018f, 4, c));
  }
  b.add(part, rim, place(centre, {-30.0f, 0, 0}));
}

/// Five-pointed star in the xy plane, radius 1.
std::vector<glm::vec2> star_outline() {
  std::vector<glm::vec2> s;
  for (int i = 0; i < 10; ++i) {
    float a = kPi * 0.5f + kPi * static_cast<float>(i) / 5.0f;
    float r = (i % 2 == 0) ? 1.0f : 0.4f;
    s.emplace_back(std::cos(a) * r, std::sin(a) * r);
  }
  return s;
}

Model make_jeep(uint32_t seed) {
  const glm::vec4 olive = paint(0x5b6b3a, seed), dark = srgb(0x2a2f22), black = srgb(0x191919);
  const glm::vec4 seat = srgb(0x3b3226), glass = srgb(0x9fc3d6), lamp = srgb(0xf3efd0);
  const glm::vec4 chrome = srgb(0xa0a0a0), white = srgb(0xe8e8e0);
  const WheelStyle ws{0.36f, 0.24f, black, srgb(0x4a5233), false, 12};
  ModelBuilder b("jeep");
  int body = b.add_part("body", -1, {0, ws.radius, 0});
  // Open tub, long flat hood and a fold-flat windshield: the classic field car.
  add_box(b, body, {-0.75f, 0.45f, -1.55f}, {0.75f, 1.02f, 0.78f}, olive);
  add_box(b, body, {-0.6f, 0.55f, 0.78f}, {0.6f, 1.0f, 1.72f}, olive);
  add_box(b, body, {-0.62f, 0.5f, 1.72f}, {0.62f, 1.0f, 1.8f}, dark);
  for (int i = -3; i <= 3; ++i)
    add_box(b, body, {0.07f * static_cast<float>(i) - 0.02f, 0.6f, 1.8f},
            {0.07f * static_cast<float>(i) + 0.02f, 0.92f, 1.82f}, black);
  add_headlights(b, body, {0.48f, 0.82f, 1.8f}, 0.08f, lamp, chrome);
  add_box_pair(b, body, {0.6f, 0.78f, 0.55f}, {0.88f, 0.84f, 1.78f}, olive);    // front wings
  add_box_pair(b, body, {0.75f, 0.78f, -1.45f}, {0.9f, 0.84f, -0.55f}, olive);  // rear arches
  add_box(b, body, {-0.9f, 0.42f, 1.82f}, {0.9f, 0.55f, 1.95f}, black);         // bumpers
  add_box(b, body, {-0.8f, 0.42f, -1.68f}, {0.8f, 0.55f, -1.55f}, black);
  MeshData star = make_extrusion(star_outline(), 0.01f, white);
  b.add(body, star, place({0, 1.005f, 1.25f}, {-90.0f, 0, 0}, {0.22f, 0.22f, 1.0f}));
  // Windshield frame with its glass.
  add_box(b, body, {-0.72f, 1.02f, 0.74f}, {0.72f, 1.08f, 0.8f}, olive);
  add_box(b, body, {-0.72f, 1.5f, 0.74f}, {0.72f, 1.56f, 0.8f}, olive);
  add_box_pair(b, body, {0.66f, 1.08f, 0.74f}, {0.72f, 1.5f, 0.8f}, olive);
  add_box(b, body, {-0.66f, 1.08f, 0.76f}, {0.66f, 1.5f, 0.78f}, glass);
  // Seats, wheel and roll bar.
  add_box_pair(b, body, {0.1f, 1.0f, -0.2f}, {0.6f, 1.12f, 0.3f}, seat);
  add_box_pair(b, body, {0.1f, 1.1f, -0.28f}, {0.6f, 1.55f, -0.18f}, seat);
  add_box(b, body, {-0.65f, 1.0f, -1.3f}, {0.65f, 1.12f, -0.8f}, seat);
  add_steering_wheel(b, body, {-0.35f, 1.3f, 0.45f}, black);
  b.add_mirrored(body,
                 make_tube({0.7f, 1.0f, -0.7f}, {0.68f, 1.75f, -0.75f}, 0.04f, 0.04f, 6, dark));
  b.add(body, make_tube({-0.68f, 1.75f, -0.75f}, {0.68f, 1.75f, -0.75f}, 0.04f, 0.04f, 6, dark));
  // Spare wheel on the tailgate.
  MeshData spare = make_wheel(ws);
  b.add(body, spare, place({0, 0.9f, -1.72f}, {0, 90.0f, 0}));
  // Drawn at a field car's own length round axles 1.0 m behind and 1.15 m ahead of the
  // middle; the wheelbase is longer, so the rear (arches, bench, roll bar, spare) moves back
  // and the floor behind the front seats grows. The hood already overhangs the front hubs.
  lengthen_behind(b.part_mesh(body), -0.5f, -0.3f, -kCarAxles.back_z - 1.0f);
  add_wheels(b, body, kCarAxles, ws);
  return b.finish(seed, 0.04f);
}

Model make_legojeep(uint32_t seed) {
  // Toy bricks: saturated primaries, studs on every flat top, chunky wheels.
  const glm::vec4 red = paint(0xc91a09, seed), yellow = srgb(0xf2cd37), grey = srgb(0x6c6e68);
  const glm::vec4 black = srgb(0x1b1b1b), trans = srgb(0x7fb8e0), light = srgb(0xa0a5a9);
  const WheelStyle ws{0.42f, 0.34f, black, light, false, 12};
  ModelBuilder b("legojeep");
  int body = b.add_part("body", -1, {0, ws.radius, 0});
  auto studs = [&](float x0, float x1, float z0, float z1, float y, glm::vec4 c) {
    constexpr float kPitch = 0.2f;  // one stud per brick unit at this toy's scale
    for (float x = x0 + kPitch * 0.5f; x < x1; x += kPitch)
      for (float z = z0 + kPitch * 0.5f; z < z1; z += kPitch)
        b.add(body, make_cylinder(0.06f, 0.06f, 0.06f, 8, c), place({x, y, z}));
  };
  add_box(b, body, {-0.8f, 0.35f, -1.6f}, {0.8f, 0.55f, 1.6f}, grey);  // base plate
  add_box(b, body, {-0.8f, 0.55f, 0.6f}, {0.8f, 1.0f, 1.6f}, red);     // hood block
  studs(-0.8f, 0.8f, 0.8f, 1.6f, 1.0f, red);
  add_box(b, body, {-0.8f, 0.55f, -1.6f}, {0.8f, 0.95f, -0.8f}, red);  // rear block
  studs(-0.8f, 0.8f, -1.6f, -0.8f, 0.95f, red);
  add_box_pair(b, body, {0.6f, 0.55f, -0.8f}, {0.8f, 0.95f, 0.6f}, red);  // doors
  add_box_pair(b, body, {0.1f, 0.55f, -0.6f}, {0.55f, 0.8f, 0.0f}, yellow);
  add_box_pair(b, body, {0.1f, 0.8f, -0.6f}, {0.55f, 1.35f, -0.45f}, yellow);
  add_box(b, body, {-0.8f, 1.0f, 0.5f}, {0.8f, 1.5f, 0.6f}, trans);  // windscreen brick
  add_box(b, body, {-0.8f, 1.5f, 0.45f}, {0.8f, 1.6f, 0.65f}, black);
  add_box_pair(b, body, {0.25f, 0.62f, 1.6f}, {0.55f, 0.88f, 1.7f}, yellow);  // square lamps
  add_box(b, body, {-0.15f, 0.6f, 1.6f}, {0.15f, 0.9f, 1.66f}, black);
  add_steering_wheel(b, body, {-0.32f, 1.12f, 0.3f}, black);
  b.add_mirrored(body, make_cylinder(0.07f, 0.07f, 1.0f, 8, black), place({0.7f, 0.95f, -1.0f}));
  b.add(body, make_tube({-0.7f, 1.95f, -1.0f}, {0.7f, 1.95f, -1.0f}, 0.07f, 0.07f, 8, black));
  // The toy is drawn in whole bricks round axles 2.1 m apart and stretched as a whole to the
  // wheelbase: it reads as the same toy a little longer, where moving its wheels alone would
  // leave them sticking out of both ends.
  stretch_along_z(b.part_mesh(body), kCarWheelBase / 2.1f);
  add_wheels(b, body, kCarAxles, ws);
  return b.finish(seed, 0.02f);
}

Model make_rubicon(uint32_t seed) {
  const glm::vec4 red = paint(0xa3201c, seed), black = srgb(0x1a1a1a), top = srgb(0x222222);
  const glm::vec4 window = srgb(0x2c3a46), lamp = srgb(0xf3efd0), chrome = srgb(0x8c8c8c);
  const WheelStyle ws{0.44f, 0.32f, black, srgb(0x3a3a3a), true, 12};
  ModelBuilder b("rubicon");
  int body = b.add_part("body", -1, {0, ws.radius, 0});
  // Tall slab sides, a flat hood and a square hard top: a box on big tyres.
  add_box(b, body, {-0.85f, 0.6f, -1.95f}, {0.85f, 1.2f, 0.6f}, red);
  add_box(b, body, {-0.8f, 0.68f, 0.6f}, {0.8f, 1.18f, 1.95f}, red);
  add_box(b, body, {-0.85f, 1.2f, -1.95f}, {0.85f, 1.88f, -0.35f}, top);
  add_box(b, body, {-0.8f, 1.2f, -0.35f}, {0.8f, 1.8f, 0.55f}, top);
  add_box(b, body, {-0.74f, 1.25f, 0.55f}, {0.74f, 1.75f, 0.6f}, window);
  add_box_pair(b, body, {0.85f, 1.28f, -1.8f}, {0.87f, 1.78f, -0.45f}, window);
  add_box_pair(b, body, {0.8f, 1.26f, -0.3f}, {0.82f, 1.72f, 0.5f}, window);
  add_box(b, body, {-0.7f, 1.3f, -1.97f}, {0.7f, 1.78f, -1.95f}, window);
  add_box(b, body, {-0.78f, 0.7f, 1.95f}, {0.78f, 1.16f, 2.0f}, black);  // grille panel
  for (int i = -3; i <= 3; ++i)                                          // the seven slots
    add_box(b, body, {0.075f * static_cast<float>(i) - 0.025f, 0.78f, 2.0f},
            {0.075f * static_cast<float>(i) + 0.025f, 1.08f, 2.02f}, red);
  add_headlights(b, body, {0.58f, 0.95f, 2.0f}, 0.11f, lamp, chrome);
  // Flared black fenders over each wheel.
  const std::array<glm::vec2, 6> flare = {glm::vec2{-0.62f, 0.0f}, {-0.5f, 0.32f}, {-0.3f, 0.42f},
                                          {0.3f, 0.42f},           {0.5f, 0.32f},  {0.62f, 0.0f}};
  std::vector<glm::vec2> arch;
  for (auto p : flare) arch.push_back(p);
  for (auto it = flare.rbegin(); it != flare.rend(); ++it)
    arch.push_back({it->x * 0.85f, it->y - 0.12f});
  MeshData fender = make_profile(arch, 0.22f, black);
  for (float z : {kCarAxles.front_z, kCarAxles.back_z})
    b.add_mirrored(body, fender, place({0.87f, 0.62f + 0.2f, z}));
  add_box_pair(b, body, {0.7f, 0.45f, -0.75f}, {0.95f, 0.55f, 0.7f}, black);  // rock rails
  add_box(b, body, {-0.95f, 0.5f, 2.0f}, {0.95f, 0.68f, 2.2f}, black);
  add_box(b, body, {-0.9f, 0.5f, -2.1f}, {0.9f, 0.68f, -1.95f}, black);
  b.add(body, make_wheel(ws), place({0, 1.1f, -2.12f}, {0, 90.0f, 0}));
  add_wheels(b, body, kCarAxles, ws);
  return b.finish(seed, 0.04f);
}

Model make_helicopter(uint32_t seed) {
  const glm::vec4 olive = paint(0x4f5d3b, seed), dark = srgb(0x2b3022), glass = srgb(0x35505e);
  const glm::vec4 blade = srgb(0x262626), metal = srgb(0x5b5b5b), warn = srgb(0xd8b02a);
  ModelBuilder b("helicopter");
  int body = b.add_part("body", -1, {0, 1.5f, 0});
  // Rounded cabin with a glazed nose.
  b.add(body, make_round_loft(std::vector<LoftRing>{{{0, 1.45f, -1.5f}, 0.55f, 0.55f, olive},
                                                    {{0, 1.5f, -0.8f}, 0.95f, 0.9f, olive},
                                                    {{0, 1.5f, 0.6f}, 1.0f, 0.95f, glass},
                                                    {{0, 1.4f, 1.6f}, 0.85f, 0.8f, glass},
                                                    {{0, 1.3f, 2.2f}, 0.5f, 0.5f, glass},
                                                    {{0, 1.25f, 2.45f}, 0.0f, 0.0f, glass}},
                              10));
  b.add_mirrored(body, make_box({0.04f, 0.8f, 1.0f}, olive),
                 place({0.96f, 1.55f, -0.15f}));                               // doors
  b.add(body, make_box({0.9f, 0.55f, 1.6f}, dark), place({0, 2.45f, -0.6f}));  // engine
  b.add(body,
        make_tube({0, 1.75f, -1.3f}, {0, 2.15f, -6.6f}, 0.34f, 0.12f, 8, olive));  // tail boom
  b.add(body, make_profile(
                  std::array<glm::vec2, 4>{
                      glm::vec2{-6.4f, 2.0f}, {-6.95f, 3.05f}, {-7.2f, 3.05f}, {-6.9f, 2.0f}},
                  0.06f, olive));
  b.add(body, make_box({1.4f, 0.05f, 0.35f}, olive), place({0, 2.05f, -5.6f}));     // stabiliser
  b.add(body, make_cylinder(0.1f, 0.08f, 0.5f, 8, metal), place({0, 2.7f, 0.0f}));  // mast
  // Skids on struts.
  for (int side = -1; side <= 1; side += 2) {
    float x = 1.05f * static_cast<float>(side);
    b.add(body, make_tube({x, 0.06f, -1.7f}, {x, 0.06f, 1.7f}, 0.06f, 0.06f, 6, dark));
    b.add(body, make_tube({x, 0.06f, 1.7f}, {x, 0.3f, 2.05f}, 0.06f, 0.05f, 6, dark));
    for (float z : {-0.9f, 0.9f})
      b.add(body, make_tube({x, 0.06f, z}, {0.75f * static_cast<float>(side), 1.0f, z}, 0.05f,
                            0.05f, 5, dark));
  }
  int rotor = b.add_part("rotor", body, {0, 3.2f, 0});
  b.add(rotor, make_cylinder(0.22f, 0.16f, 0.18f, 8, metal), place({0, 3.1f, 0}));
  for (int i = 0; i < 4; ++i) {
    float a = 45.0f + 90.0f * static_cast<float>(i);
    b.add(rotor, make_box({0.32f, 0.04f, 5.2f}, blade),
          place({0, 3.2f, 0}, {0, a, 0}) * place({0, 0, 2.75f}));
  }
  int tail_rotor = b.add_part("tail_rotor", body, {0.2f, 2.5f, -6.9f});
  b.add(tail_rotor, make_cylinder(0.07f, 0.07f, 0.16f, 6, metal),
        place({0.12f, 2.5f, -6.9f}, {0, 0, 90.0f}));
  for (float a : {0.0f, 90.0f}) {
    MeshData tb = make_box({0.03f, 1.5f, 0.14f}, blade);
    b.add(tail_rotor, tb, place({0.2f, 2.5f, -6.9f}, {a, 0, 0}));
  }
  b.add(tail_rotor, make_box({0.035f, 0.12f, 0.15f}, warn), place({0.2f, 3.2f, -6.9f}));
  return b.finish(seed, 0.04f);
}

constexpr std::array<NamedModel, 4> kVehicles = {{
    {"jeep", make_jeep},
    {"legojeep", make_legojeep},
    {"rubicon", make_rubicon},
    {"helicopter", make_helicopter},
}};
constexpr auto kVehicleNames = names_of(kVehicles);

}  // namespace

std::span<const std::string_view> vehicle_names() { return kVehicleNames; }

std::optional<Model> make_vehicle(std::string_view name, uint32_t seed) {
  return make_named(kVehicles, name, seed);
}

}  // namespace hf::art
