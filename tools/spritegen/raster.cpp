/*
 * Renders a list of world-space triangles into an Image on the CPU. The Scene3D methods fill the
 * list, frame can then fit the camera's zoom and shift to it, and render draws it. Rendering
 * builds a shadow map from the sun, projects and clips the triangles, finds the nearest one for
 * each sample, and only then shades the samples and averages them into pixels. frame and render
 * share the same camera helpers, so a view fits only when both use the same aspect ratio.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "art/mesh_builder.h"
#include "art/model_builder.h"

namespace spritegen {

namespace {

// Bands of the picture are rasterised on their own threads; each band walks every triangle in
// the same order, so the result does not depend on how many there are.
constexpr unsigned kMaxThreads = 8;

// World position travels with the clip position so that a cut edge gets a matching point in both
// spaces.
struct ClipVertex {
  glm::vec4 clip;
  glm::vec3 world;
};

glm::mat4 view_matrix(const View& v) {
  glm::vec3 dir = v.target - v.eye;
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  // Within about 2.6 degrees of straight up or down, the view direction and the usual up vector
  // are nearly parallel and lookAt would have no stable sideways axis, so another up vector is
  // used.
  if (std::abs(glm::dot(glm::normalize(dir), up)) > 0.999f) up = {0.0f, 0.0f, -1.0f};
  return glm::lookAt(v.eye, v.target, up);
}

glm::mat4 projection(const View& v, float aspect) {
  // The far plane hardly matters: nothing is clipped against it, and render compares nearness by
  // 1/w instead of by depth.
  return glm::perspective(glm::radians(v.fov_y_degrees), aspect, v.near_plane, v.near_plane * 1e6f);
}

/// Normalised device x, y after the mirror and the framing.
glm::vec2 to_ndc(const View& v, glm::vec4 clip) {
  // Needs w above zero, which clip_near ensures in render and a test on w ensures in frame. The
  // mirror comes before zoom and shift, so the sky code in render has to undo them in the reverse
  // order.
  glm::vec2 n(clip.x / clip.w, clip.y / clip.w);
  if (v.mirror_x) n.x = -n.x;
  return n * v.zoom + v.shift;
}

/// Cuts a triangle to the part in front of the near plane (z >= -w in clip space).
int clip_near(const ClipVertex in[3], ClipVertex out[4]) {
  // Walks the three edges, keeping corners in front and adding a point where an edge crosses the
  // plane. The result is 0, 3 or 4 corners in their original order: one corner in front leaves a
  // triangle, two leave a quad. The test expects clip depth from -1 to 1.
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % 3];
    const float da = a.clip.z + a.clip.w, db = b.clip.z + b.clip.w;
    if (da >= 0.0f) out[n++] = a;
    if ((da >= 0.0f) != (db >= 0.0f)) {
      // The signs differ here, so the divisor is not zero. With da = 1 and db = -3, t is 0.25, a
      // quarter of the way from a to b.
      const float t = da / (da - db);
      out[n++] = {glm::mix(a.clip, b.clip, t), glm::mix(a.world, b.world, t)};
    }
  }
  return n;
}

// When on stays false, as with shadows disabled or an empty scene, visibility reports full light
// and the other fields are not read.
struct ShadowMap {
  bool on = false;
  int size = 0;
  glm::mat4 light_view_proj{1.0f};
  float texel_world = 0.0f;  ///< Metres per texel.
  std::vector<float> depth;  ///< Light-space depth, 0 near the sun .. 1 far; 1 where empty.

  float visibility(glm::vec3 world, glm::vec3 normal) const {
    if (!on) return 1.0f;
    // Moving the look-up point off the surface along its normal keeps faces from shadowing
    // themselves without the light leaks a large depth bias gives at contact points.
    const glm::vec4 p = light_view_proj * glm::vec4(world + normal * (texel_world * 1.5f), 1.0f);
    // The projection is orthographic, so no division by w is needed. The final half texel puts
    // whole numbers on texel centres.
    const float u = (p.x * 0.5f + 0.5f) * static_cast<float>(size) - 0.5f;
    const float v = (p.y * 0.5f + 0.5f) * static_cast<float>(size) - 0.5f;
    // The small constant is a depth bias. Depth spans three scene radii, so for a radius of 10 it
    // amounts to 0.015 world units.
    const float z = p.z * 0.5f + 0.5f - 0.0005f;
    // Points outside the map count as lit.
    if (u < 0.0f || v < 0.0f || u >= static_cast<float>(size - 1) || v >= static_cast<float>(size - 1)) return 1.0f;
    // 3 x 3 percentage-closer taps: a soft edge a few texels wide, like the game's.
    float lit = 0.0f;
    const int iu = static_cast<int>(u), iv = static_cast<int>(v);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        // The clamp is needed at the border, where iu = 0 with dx = -1 would index before the row.
        const int x = std::clamp(iu + dx, 0, size - 1), y = std::clamp(iv + dy, 0, size - 1);
        lit += depth[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] >= z ? 1.0f : 0.0f;
      }
    return lit / 9.0f;
  }
};

// Catchers are counted for the shadow map so that the ground they cover falls inside it.
hf::art::Bounds bounds_of(const Scene3D& scene, bool with_catchers) {
  hf::art::Bounds b;
  for (const Tri& t : scene.tris)
    if (with_catchers || !t.catcher)
      for (const glm::vec3& p : t.p) b.include(p);
  return b;
}

ShadowMap build_shadow_map(const Scene3D& scene, const Lighting& light, int size) {
  ShadowMap sm;
  if (!light.shadows || scene.tris.empty()) return sm;
  const hf::art::Bounds b = bounds_of(scene, true);
  const glm::vec3 centre = (b.min + b.max) * 0.5f;
  // The lower limit keeps a scene shrunk to a single point from giving a projection of zero width.
  const float radius = std::max(glm::length(b.max - b.min) * 0.5f, 0.01f);
  const glm::vec3 to_sun = glm::normalize(light.to_sun);
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  // A sun almost overhead is parallel to the usual up vector, so lookAt needs a different one.
  if (std::abs(to_sun.y) > 0.99f) up = {0.0f, 0.0f, 1.0f};
  // The light stands two radii from the centre, so the bounding sphere lies between one and three
  // radii away. The depth range of 0.5 to 3.5 radii leaves room on both sides.
  const glm::mat4 lv = glm::lookAt(centre + to_sun * radius * 2.0f, centre, up);
  const glm::mat4 lp = glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
  sm.on = true;
  sm.size = size;
  sm.light_view_proj = lp * lv;
  sm.texel_world = 2.0f * radius / static_cast<float>(size);
  sm.depth.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 1.0f);
  const float fs = static_cast<float>(size);
  for (const Tri& t : scene.tris) {
    // Catchers receive shadows but cast none.
    if (t.catcher) continue;
    glm::vec3 s[3];
    for (int i = 0; i < 3; ++i) {
      const glm::vec4 p = sm.light_view_proj * glm::vec4(t.p[i], 1.0f);
      // Rows are not flipped here as they are in render; visibility uses the same mapping, and the
      // two must change together.
      s[i] = {(p.x * 0.5f + 0.5f) * fs, (p.y * 0.5f + 0.5f) * fs, p.z * 0.5f + 0.5f};
    }
    const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    // Skips triangles seen edge-on, which would divide by almost zero below.
    if (std::abs(area) < 1e-12f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        float w0 = (s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py);
        float w1 = (s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py);
        float w2 = (s[0].x - px) * (s[1].y - py) - (s[1].x - px) * (s[0].y - py);
        // Negating the weights for the opposite winding lets triangles cast shadows whichever way
        // they face.
        if (area < 0.0f) {
          w0 = -w0;
          w1 = -w1;
          w2 = -w2;
        }
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
        // The three weights add up to the absolute area, so dividing by it gives a proper average
        // of the corner depths.
        const float z = (w0 * s[0].z + w1 * s[1].z + w2 * s[2].z) / std::abs(area);
        float& d = sm.depth[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
        d = std::min(d, z);
      }
  }
  return sm;
}

// Expects a unit direction, because its y serves as the height above the horizon. Above, the
// square root brings in the zenith colour quickly: a height of 0.25 is already halfway. Below, the
// ground colour is reached at -0.15.
glm::vec3 sky_color(const Atmosphere& air, const Lighting& light, glm::vec3 dir) {
  const float h = dir.y;
  glm::vec3 sky = h >= 0.0f ? glm::mix(air.horizon, air.zenith, std::sqrt(std::min(h, 1.0f)))
                            : glm::mix(air.horizon, air.ground, glm::smoothstep(0.0f, 0.15f, -h));
  // Haze is strongest at the horizon, 85 percent at height 0, and falls to about 42 percent at
  // 0.05.
  sky = glm::mix(sky, air.fog_color, std::exp(-std::abs(h) * 14.0f) * 0.85f);
  const glm::vec3 to_sun = glm::normalize(light.to_sun);
  const float cos_a = glm::dot(dir, to_sun);
  // Fades the sun's disc and glow out just below the horizon, so they do not shine over the ground
  // colour.
  const float above = glm::smoothstep(-0.02f, 0.01f, h);
  const float outer = std::cos(glm::radians(air.sun_disc_degrees));
  const float inner = std::cos(glm::radians(air.sun_disc_degrees * 0.6f));
  // Cosine falls as the angle grows, so the outer edge is the smaller number and has to come
  // first. The disc is at full strength within 60 percent of its radius.
  const float disc = glm::smoothstep(outer, inner, cos_a);
  // At the sun's centre the glow adds up to 0.8 and the disc adds 2.5, so the result can go well
  // above 1; it is clipped only after the samples are averaged.
  const float glow = std::exp((cos_a - 1.0f) * 30.0f) * 0.3f + std::exp((cos_a - 1.0f) * 300.0f) * 0.5f;
  return sky + light.sun * ((glow + disc * 2.5f) * above);
}

// What the raster pass leaves for the shading pass. Starting inv_w at 0 lets the first visible
// triangle win, since its 1/w is positive.
struct Sample {
  float inv_w = 0.0f;  ///< Interpolated 1/w: larger is nearer; 0 is empty.
  int tri = -1;
  glm::vec3 world{0.0f};
};

}  // namespace

void Scene3D::add_mesh(const hf::MeshData& mesh, const glm::mat4& to_world) {
  // The inverse transpose keeps normals perpendicular to their faces under uneven scaling; the
  // matrix must be invertible.
  const glm::mat3 normal_m = glm::transpose(glm::inverse(glm::mat3(to_world)));
  for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
    Tri t;
    for (int j = 0; j < 3; ++j)
      t.p[j] = glm::vec3(to_world * glm::vec4(mesh.vertices[mesh.indices[k + static_cast<size_t>(j)]].position, 1.0f));
    // Shading is flat: the first corner's normal and colour stand for the whole face, and the
    // colour's alpha is dropped.
    const hf::Vertex& v0 = mesh.vertices[mesh.indices[k]];
    t.normal = glm::normalize(normal_m * v0.normal);
    t.color = glm::vec3(v0.color);
    tris.push_back(t);
  }
}

// Places each part relative to its parent, then adds its mesh. A parent must come earlier in the
// list than its children, as its matrix is read while the loop runs; a part with no parent or a
// later one hangs from to_world. Parts not named in the pose get zero rotation, and if a name
// occurs twice the last entry wins.
void Scene3D::add_model(const hf::Model& model, const glm::mat4& to_world, const Pose& pose) {
  std::vector<glm::mat4> part_world(model.parts.size(), glm::mat4(1.0f));
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const hf::ModelPart& part = model.parts[i];
    glm::vec3 euler(0.0f);
    for (const auto& [name, degrees] : pose)
      if (name == part.name) euler = degrees;
    const glm::mat4 parent =
        part.parent >= 0 && static_cast<size_t>(part.parent) < i ? part_world[static_cast<size_t>(part.parent)] : to_world;
    part_world[i] = parent * hf::art::place(part.pivot, euler);
    add_mesh(part.mesh, part_world[i]);
  }
}

// Builds a level rectangle from two upward-facing triangles sharing a diagonal. c is its centre
// and h its half size, with their y components running along world z.
void Scene3D::add_shadow_catcher(float y, glm::vec2 c, glm::vec2 h) {
  const glm::vec3 a{c.x - h.x, y, c.y - h.y}, b{c.x + h.x, y, c.y - h.y}, d{c.x - h.x, y, c.y + h.y},
      e{c.x + h.x, y, c.y + h.y};
  Tri t0{{a, d, e}, {0.0f, 1.0f, 0.0f}, glm::vec3(0.0f), true};
  Tri t1{{a, e, b}, {0.0f, 1.0f, 0.0f}, glm::vec3(0.0f), true};
  tris.push_back(t0);
  tris.push_back(t1);
}

// Measures the scene with zoom 1 and no shift, then picks the zoom and shift that centre it within
// the margins. Catchers are ignored, so a wide ground plane does not shrink the subject. If no
// corner is in front of the camera, the view returns with neutral framing.
View frame(const Scene3D& scene, View view, float aspect, const Margins& m) {
  view.zoom = 1.0f;
  view.shift = {0.0f, 0.0f};
  const glm::mat4 vp = projection(view, aspect) * view_matrix(view);
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Tri& t : scene.tris) {
    if (t.catcher) continue;
    for (const glm::vec3& p : t.p) {
      const glm::vec4 c = vp * glm::vec4(p, 1.0f);
      // Corners at or behind the near plane would project to meaningless positions, so only those
      // in front count towards the fit.
      if (c.w <= view.near_plane) continue;
      const glm::vec2 n = to_ndc(view, c);
      lo = glm::min(lo, n);
      hi = glm::max(hi, n);
    }
  }
  if (lo.x > hi.x) return view;
  // Target box in device units: y runs up there, so the top margin trims the upper edge.
  const glm::vec2 t_lo(-1.0f + 2.0f * m.left, -1.0f + 2.0f * m.bottom);
  const glm::vec2 t_hi(1.0f - 2.0f * m.right, 1.0f - 2.0f * m.top);
  const glm::vec2 size = glm::max(hi - lo, glm::vec2(1e-6f));
  // The smaller ratio makes both directions fit and keeps proportions.
  view.zoom = std::min((t_hi.x - t_lo.x) / size.x, (t_hi.y - t_lo.y) / size.y);
  // With no margins and a span of -0.2 to 0.6, zoom is 2.5 and shift is -0.5, which sends the ends
  // to -1 and 1.
  view.shift = (t_lo + t_hi) * 0.5f - (lo + hi) * 0.5f * view.zoom;
  return view;
}

Image render(const Scene3D& scene, const View& view, const Lighting& light, const Atmosphere& air,
             const RenderSettings& rs) {
  const int ss = std::clamp(rs.supersample, 1, 8);
  // Samples grow with the square of the setting: 256 x 256 pixels at 4 need 1024 x 1024 of them.
  const int sw = rs.width * ss, sh = rs.height * ss;
  const float aspect = static_cast<float>(rs.width) / static_cast<float>(rs.height);
  const glm::mat4 vmat = view_matrix(view);
  const glm::mat4 vp = projection(view, aspect) * vmat;
  const ShadowMap shadow = build_shadow_map(scene, light, std::clamp(rs.shadow_map, 64, 8192));
  const glm::vec3 to_sun = glm::normalize(light.to_sun);

  std::vector<Sample> samples(static_cast<size_t>(sw) * static_cast<size_t>(sh));

  // Every triangle to screen space once (clipped at the near plane, fanned back into triangles).
  struct ScreenTri {
    glm::vec3 s[3];      // sample-space x, y and 1/w
    glm::vec3 world[3];  // divided by w, for perspective-correct interpolation
    int tri;
  };
  std::vector<ScreenTri> screen;
  screen.reserve(scene.tris.size());
  for (size_t i = 0; i < scene.tris.size(); ++i) {
    const Tri& t = scene.tris[i];
    ClipVertex in[3], out[4];
    for (int j = 0; j < 3; ++j) in[j] = {vp * glm::vec4(t.p[j], 1.0f), t.p[j]};
    const int n = clip_near(in, out);
    // A quad becomes triangles 0, 1, 2 and 0, 2, 3; a fully clipped triangle adds none.
    for (int k = 1; k + 1 < n; ++k) {
      ScreenTri st;
      st.tri = static_cast<int>(i);
      const ClipVertex* v[3] = {&out[0], &out[k], &out[k + 1]};
      for (int j = 0; j < 3; ++j) {
        const glm::vec2 ndc = to_ndc(view, v[j]->clip);
        const float iw = 1.0f / v[j]->clip.w;
        // Device y points up while rows run down, so y is flipped: 1 lands on row 0. 1/w is stored
        // because it varies linearly across the screen, unlike w.
        st.s[j] = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(sw), (0.5f - ndc.y * 0.5f) * static_cast<float>(sh), iw};
        st.world[j] = v[j]->world * iw;
      }
      screen.push_back(st);
    }
  }

  // Each call writes only the rows of its own band and reads the shared triangle list, so the
  // threads need no locks.
  auto rasterise_band = [&](int band_y0, int band_y1) {
    for (const ScreenTri& st : screen) {
      const glm::vec3* s = st.s;
      const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
      if (std::abs(area) < 1e-9f) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
      const int x1 = std::min(sw - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
      const int y0 = std::max(band_y0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
      const int y1 = std::min(band_y1 - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
      const float inv_area = 1.0f / std::abs(area);
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
          float w0 = (s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py);
          float w1 = (s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py);
          float w2 = (s[0].x - px) * (s[1].y - py) - (s[1].x - px) * (s[0].y - py);
          if (area < 0.0f) {
            w0 = -w0;
            w1 = -w1;
            w2 = -w2;
          }
          if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
          w0 *= inv_area;
          w1 *= inv_area;
          w2 *= inv_area;
          const float iw = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
          Sample& smp = samples[static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)];
          // On a tie the earlier triangle in the scene stays, which keeps the outcome the same
          // from run to run.
          if (iw <= smp.inv_w) continue;
          smp.inv_w = iw;
          smp.tri = st.tri;
          // Dividing by the interpolated 1/w undoes the earlier division. Halfway on screen
          // between position 0 at w = 1 and 9 at w = 3, this gives 1.5 / 0.667 = 2.25, not the 4.5
          // of a plain average.
          smp.world = (st.world[0] * w0 + st.world[1] * w1 + st.world[2] * w2) / iw;
        }
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the lower limit of 1.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  {
    std::vector<std::thread> pool;
    // Rounded up so that the bands cover the last rows. With 10 rows and 8 threads a band is 2
    // rows, and only five threads start.
    const int band = (sh + static_cast<int>(threads) - 1) / static_cast<int>(threads);
    for (unsigned k = 0; k < threads; ++k) {
      const int a = static_cast<int>(k) * band, b = std::min(sh, a + band);
      if (a < b) pool.emplace_back(rasterise_band, a, b);
    }
    // Shading reads these samples, so all bands must be finished first.
    for (std::thread& t : pool) t.join();
  }

  // Shade every sample and average them into pixels (in linear light, premultiplied).
  const glm::mat3 cam_to_world = glm::inverse(glm::mat3(vmat));
  const float tan_half = std::tan(glm::radians(view.fov_y_degrees) * 0.5f);
  Image out(rs.width, rs.height);
  auto shade_rows = [&](int row0, int row1) {
    for (int y = row0; y < row1; ++y) {
      for (int x = 0; x < rs.width; ++x) {
        glm::vec4 acc(0.0f);
        for (int sy = 0; sy < ss; ++sy) {
          for (int sx = 0; sx < ss; ++sx) {
            const int X = x * ss + sx, Y = y * ss + sy;
            const Sample& smp = samples[static_cast<size_t>(Y) * static_cast<size_t>(sw) + static_cast<size_t>(X)];
            if (smp.tri < 0) {
              // Without a sky the sample adds nothing but still counts in the average, which gives
              // outlines their soft alpha.
              if (!air.sky) continue;
              glm::vec2 ndc((static_cast<float>(X) + 0.5f) / static_cast<float>(sw) * 2.0f - 1.0f,
                            1.0f - (static_cast<float>(Y) + 0.5f) / static_cast<float>(sh) * 2.0f);
              // Undoes the shift, zoom and mirror of to_ndc in reverse, so the sky lines up with
              // the framed geometry.
              ndc = (ndc - view.shift) / view.zoom;
              if (view.mirror_x) ndc.x = -ndc.x;
              const glm::vec3 dir = glm::normalize(cam_to_world * glm::vec3(ndc.x * tan_half * aspect, ndc.y * tan_half, -1.0f));
              acc += glm::vec4(sky_color(air, light, dir), 1.0f);
              continue;
            }
            const Tri& t = scene.tris[static_cast<size_t>(smp.tri)];
            glm::vec3 n = t.normal;
            // Turns the normal towards the camera, so faces are lit properly from either side.
            if (glm::dot(n, view.eye - smp.world) < 0.0f) n = -n;
            const float ndl = std::max(glm::dot(n, to_sun), 0.0f);
            // Faces turned away from the sun get no direct light, so the shadow look-up is skipped
            // for them.
            const float vis = ndl > 0.0f ? shadow.visibility(smp.world, n) : 0.0f;
            if (t.catcher) {
              // A catcher adds only black with alpha, so it shows nothing but the shadow falling
              // on it.
              acc += glm::vec4(0.0f, 0.0f, 0.0f, light.catcher_shadow * (1.0f - vis));
              continue;
            }
            // Upward faces take the sky's ambient colour, downward ones the ground's, and vertical
            // ones an even mix.
            const glm::vec3 ambient = glm::mix(light.ambient_ground, light.ambient_sky, n.y * 0.5f + 0.5f);
            glm::vec3 lit = t.color * (ambient + light.sun * (ndl * vis));
            if (air.fog) {
              float f = std::clamp((glm::distance(view.eye, smp.world) - air.fog_start) / (air.fog_end - air.fog_start), 0.0f, 1.0f);
              // Eases the fog in and out: a quarter of the way through the range gives about 0.16,
              // halfway gives 0.5.
              f = f * f * (3.0f - 2.0f * f);
              lit = glm::mix(lit, air.fog_color, f);
            }
            acc += glm::vec4(lit, 1.0f);
          }
        }
        // Divides by all samples, empty ones included: 4 covered out of 16 give an alpha of 0.25.
        acc /= static_cast<float>(ss * ss);
        if (acc.a <= 0.0f) continue;
        // The sRGB curve is not linear, so it must be applied to the straight colour; the alpha is
        // multiplied back in afterwards.
        const glm::vec3 straight = to_srgb(glm::vec3(acc) / acc.a);
        out.at(x, y) = glm::vec4(straight * acc.a, acc.a);
      }
    }
  };
  {
    std::vector<std::thread> pool;
    const int band = (rs.height + static_cast<int>(threads) - 1) / static_cast<int>(threads);
    for (unsigned k = 0; k < threads; ++k) {
      const int a = static_cast<int>(k) * band, b = std::min(rs.height, a + band);
      if (a < b) pool.emplace_back(shade_rows, a, b);
    }
    for (std::thread& t : pool) t.join();
  }
  return out;
}

}  // namespace spritegen
