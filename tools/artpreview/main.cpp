// artpreview: draws every procedural model into a PNG sheet (side, front, top and a
// three-quarter view, flat shaded by a software rasteriser) so the art can be judged by eye
// without a GPU. Faces seen from behind are painted magenta: on a closed model they only show
// through when a winding is wrong.
//
//   artpreview --out DIR [--seed N] [--size PX] [name ...]
//
// With no names it draws every model, plus "lineup.png": all animals side by side at one
// scale, to compare their sizes.

#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/color_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "art/art.h"

namespace {

// One flat-shaded triangle in world space: three corners, but a single normal and a single colour
// for the whole face.
struct Tri {
  glm::vec3 p[3];
  glm::vec3 n;
  glm::vec4 c;
};

// A picture stored row by row, so pixel (x, y) is at y * w + x. Colours stay linear until
// write_png converts them. Depth starts at infinity, so the first triangle to reach a pixel is
// accepted.
struct Image {
  int w, h;
  std::vector<glm::vec3> rgb;
  std::vector<float> depth;
  Image(int width, int height, glm::vec3 bg)
      : w(width),
        h(height),
        rgb(static_cast<size_t>(width * height), bg),
        depth(static_cast<size_t>(width * height), std::numeric_limits<float>::infinity()) {}
};

void add_mesh(std::vector<Tri>& out, const hf::MeshData& mesh, glm::vec3 offset) {
  // Testing k + 2 against the size skips an incomplete last triple and copes with an empty index
  // list, where size() - 2 would wrap round. With 7 indices, k takes 0 and 3, and the last index
  // is ignored.
  for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
    Tri t;
    for (int j = 0; j < 3; ++j)
      t.p[j] = mesh.vertices[mesh.indices[k + static_cast<size_t>(j)]].position + offset;
    // The first corner speaks for the whole face, so a mesh with smooth normals would still come
    // out faceted here.
    t.n = mesh.vertices[mesh.indices[k]].normal;
    t.c = mesh.vertices[mesh.indices[k]].color;
    out.push_back(t);
  }
}

// Puts the model together in its rest pose by moving each part to its pivot. pivots[i] must belong
// to parts[i], and parts are only moved, not turned.
std::vector<Tri> model_triangles(const hf::Model& m, glm::vec3 offset = glm::vec3(0.0f)) {
  std::vector<Tri> out;
  auto pivots = hf::art::rest_pivots(m);
  for (size_t i = 0; i < m.parts.size(); ++i) add_mesh(out, m.parts[i].mesh, pivots[i] + offset);
  return out;
}

// Draws triangles seen through view (world -> camera, camera looks down -z) into a panel.
void draw(Image& img, int x0, int y0, int pw, int ph, const std::vector<Tri>& tris,
          const glm::mat4& view, glm::vec3 centre, float pixels_per_metre, bool ground_line) {
  const glm::vec3 sun = glm::normalize(glm::vec3(0.4f, 0.8f, 0.45f));
  // Subtracting the centre in camera space puts it in the middle of the panel and cancels the
  // eye's distance. In a 360 pixel panel starting at x0 = 360, the centre lands on (540, 180).
  glm::vec3 c_cam = glm::vec3(view * glm::vec4(centre, 1.0f));
  // The projection is orthographic, with no division by depth. Screen y runs down, hence the minus
  // sign; z is negated so that a smaller value is nearer the eye.
  auto project = [&](glm::vec3 p) {
    glm::vec3 q = glm::vec3(view * glm::vec4(p, 1.0f)) - c_cam;
    return glm::vec3(
        static_cast<float>(x0) + static_cast<float>(pw) * 0.5f + q.x * pixels_per_metre,
        static_cast<float>(y0) + static_cast<float>(ph) * 0.5f - q.y * pixels_per_metre, -q.z);
  };
  // The line goes in before the triangles and writes no depth, so the model covers it wherever
  // they overlap.
  if (ground_line) {
    glm::vec3 g = project(glm::vec3(centre.x, 0.0f, centre.z));
    int gy = static_cast<int>(g.y);
    if (gy >= y0 && gy < y0 + ph)
      for (int x = x0; x < x0 + pw; ++x)
        img.rgb[static_cast<size_t>(gy * img.w + x)] = {0.35f, 0.3f, 0.25f};
  }
  // The camera's +z axis in world space points towards the eye. Parallel projection lets this one
  // direction serve every triangle.
  glm::vec3 view_dir = glm::normalize(glm::vec3(glm::inverse(view) * glm::vec4(0, 0, 1, 0)));
  for (const Tri& t : tris) {
    glm::vec3 s[3] = {project(t.p[0]), project(t.p[1]), project(t.p[2])};
    // Twice the signed area on screen. Edge-on triangles are dropped because the depth below is
    // divided by it. The sign only shows the screen winding; front or back is decided by the
    // stored normal.
    float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::abs(area) < 1e-9f) continue;
    bool front = glm::dot(t.n, view_dir) > 0.0f;
    glm::vec3 col;
    if (front) {
      // A front face ranges from 0.45 when turned away from the sun to 1.0 when square to it, so
      // shaded sides keep their colour.
      float light = 0.45f + 0.55f * std::max(0.0f, glm::dot(t.n, sun));
      col = glm::vec3(t.c) * light;
    } else {
      col = {1.0f, 0.0f, 1.0f};
    }
    // The bounding box is cut to the panel, which keeps a triangle out of the neighbouring views
    // and inside the arrays. One wholly outside leaves an empty range.
    int minx = std::max(x0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int maxx =
        std::min(x0 + pw - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int miny = std::max(y0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int maxy =
        std::min(y0 + ph - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = miny; y <= maxy; ++y) {
      for (int x = minx; x <= maxx; ++x) {
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // Each weight is twice the area of the sub-triangle opposite its corner, so the three add
        // up to the area. Flipping them when it is negative lets either winding pass the same
        // test, and a zero weight counts as inside, so neighbours leave no gap along a shared
        // edge.
        float w0 = (s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py);
        float w1 = (s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py);
        float w2 = (s[0].x - px) * (s[1].y - py) - (s[1].x - px) * (s[0].y - py);
        if (area < 0) {
          w0 = -w0;
          w1 = -w1;
          w2 = -w2;
        }
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        // Divided by this, the weights sum to 1 and blend the corner depths, which are still in
        // world units; the back-face bias is therefore 0.002 of a unit.
        float a = std::abs(area);
        // Back faces lose ties, so two-sided cards (grass, flash fins) show their front.
        float z = (w0 * s[0].z + w1 * s[1].z + w2 * s[2].z) / a + (front ? 0.0f : 2e-3f);
        size_t idx = static_cast<size_t>(y * img.w + x);
        if (z < img.depth[idx]) {
          img.depth[idx] = z;
          img.rgb[idx] = col;
        }
      }
    }
  }
}

// Expects a unit direction. Looking straight down, the usual up vector would be parallel to the
// view and lookAt would break down, so -z becomes the top of the picture.
glm::mat4 look(glm::vec3 dir_to_eye) {
  glm::vec3 up = std::abs(dir_to_eye.y) > 0.99f ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
  return glm::lookAt(dir_to_eye * 100.0f, glm::vec3(0.0f), up);
}

bool write_png(const Image& img, const std::filesystem::path& path) {
  std::vector<unsigned char> px(static_cast<size_t>(img.w * img.h * 3));
  for (size_t i = 0; i < img.rgb.size(); ++i) {
    // Clamping comes first so the byte cannot overflow, and adding 0.5 rounds to nearest: linear
    // 0.5 becomes about 0.735 in sRGB, stored as 188.
    glm::vec3 s = glm::convertLinearToSRGB(glm::clamp(img.rgb[i], 0.0f, 1.0f));
    for (int c = 0; c < 3; ++c)
      px[i * 3 + static_cast<size_t>(c)] = static_cast<unsigned char>(s[c] * 255.0f + 0.5f);
  }
  return stbi_write_png(path.string().c_str(), img.w, img.h, 3, px.data(), img.w * 3) != 0;
}

const glm::vec3 kBackground{0.62f, 0.72f, 0.82f};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws the procedural models into PNG sheets"};
  std::string out_dir = "artpreview";
  uint32_t seed = 0;
  int size = 360;
  std::vector<std::string> names;
  app.add_option("--out", out_dir, "Output folder");
  app.add_option("--seed", seed, "Seed for every model");
  app.add_option("--size", size, "Panel size in pixels")->check(CLI::Range(64, 2048));
  app.add_option("names", names, "Models to draw (default: all)");
  CLI11_PARSE(app, argc, argv);

  std::filesystem::create_directories(out_dir);
  // Must be read before the list is filled, since it also decides whether the lineup and terrain
  // sheets are drawn.
  bool all = names.empty();
  if (all)
    for (auto n : hf::art::model_names()) names.emplace_back(n);

  int failures = 0;
  using Clock = std::chrono::steady_clock;
  for (const auto& name : names) {
    auto t0 = Clock::now();
    auto model = hf::art::make_model(name, seed);
    double build_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // A name that gives no model makes the exit code 1, but the remaining names are still drawn.
    if (!model) {
      ++failures;
      continue;
    }
    auto tris = model_triangles(*model);
    hf::art::Bounds b = hf::art::model_bounds(*model);
    glm::vec3 centre = (b.min + b.max) * 0.5f;
    // The largest dimension plus 15 percent fills a panel: a 2 m model gives 2.3 m, or about 156
    // pixels per metre at size 360. The 0.01 floor prevents division by zero.
    float extent = std::max({b.size().x, b.size().y, b.size().z, 0.01f}) * 1.15f;
    float ppm = static_cast<float>(size) / extent;
    Image img(size * 4, size, kBackground);
    draw(img, 0, 0, size, size, tris, look({-1, 0, 0}), centre, ppm, true);    // side, facing right
    draw(img, size, 0, size, size, tris, look({0, 0, 1}), centre, ppm, true);  // front
    draw(img, size * 2, 0, size, size, tris, look({0, 1, 0}), centre, ppm, false);  // top
    draw(img, size * 3, 0, size, size, tris, look(glm::normalize(glm::vec3(0.8f, 0.45f, 0.75f))),
         centre, ppm, false);
    auto path = std::filesystem::path(out_dir) / (name + ".png");
    if (!write_png(img, path)) {
      spdlog::error("artpreview: could not write {}", path.string());
      ++failures;
    }
    spdlog::info("{}: {:.2f} x {:.2f} x {:.2f} m, {} triangles, {} parts, built in {:.2f} ms", name,
                 b.size().x, b.size().y, b.size().z, tris.size(), model->parts.size(), build_ms);
  }

  if (all) {
    // All animals at one scale, from the side, tallest first would hide the rest: keep order.
    auto animals = hf::art::animal_names();
    float total = 0.0f, tallest = 0.0f;
    std::vector<hf::Model> models;
    for (auto n : animals) {
      models.push_back(*hf::art::make_animal(n, seed));
      auto bb = hf::art::model_bounds(models.back());
      // Seen from the side, an animal's length runs along z; each gets half a metre of space
      // besides.
      total += bb.size().z + 0.5f;
      tallest = std::max(tallest, bb.max.y);
    }
    const float ppm = 40.0f;
    // The 20 pixels are a margin of 10 at each end. A tallest animal of 4.4 m gives a height of
    // 200 pixels.
    int w = static_cast<int>(total * ppm) + 20, h = static_cast<int>((tallest + 0.6f) * ppm);
    Image img(w, h, kBackground);
    float x = 10.0f;
    for (auto& m : models) {
      auto bb = hf::art::model_bounds(m);
      int pw = static_cast<int>((bb.size().z + 0.5f) * ppm);
      // This height puts the bottom edge 0.3 m below the ground and the top 0.3 m above the
      // tallest animal. It is the same for all, so the separate ground lines join into one.
      glm::vec3 c{0.0f, (tallest + 0.6f) * 0.5f - 0.3f, (bb.min.z + bb.max.z) * 0.5f};
      draw(img, static_cast<int>(x), 0, pw, h, model_triangles(m), look({-1, 0, 0}), c, ppm, true);
      x += static_cast<float>(pw);
    }
    write_png(img, std::filesystem::path(out_dir) / "lineup.png");

    // A patch of land with its water and scenery standing on the mesh, seen from above and
    // from the side: checks the colouring and that placement heights match the mesh.
    hf::art::TerrainDesc desc;
    desc.seed = seed;
    auto t0 = Clock::now();
    hf::MeshData land = hf::art::make_terrain(desc);
    double land_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::vector<Tri> scene;
    add_mesh(scene, land, {});
    add_mesh(scene, hf::art::make_water(desc.size, desc.water_level), {});
    hf::art::Rng rng(seed + 1);
    const char* kinds[] = {"pine", "broadleaf", "rock", "bush"};
    for (int i = 0; i < 300; ++i) {
      float x = rng.range(-200.0f, 200.0f), z = rng.range(-200.0f, 200.0f);
      float y = hf::art::terrain_surface_height(desc, x, z);
      // Both coordinates are drawn before this test and the model's seed is i, so a skipped spot
      // does not shift the ones after it.
      if (y < desc.water_level + 0.5f) continue;
      auto m = hf::art::make_model(kinds[i % 4], static_cast<uint32_t>(i));
      auto tris = model_triangles(*m, {x, y, z});
      scene.insert(scene.end(), tris.begin(), tris.end());
    }
    Image land_img(size * 4, size * 2, kBackground);
    float lppm = static_cast<float>(size * 2) / (desc.size * 1.02f);
    draw(land_img, 0, 0, size * 2, size * 2, scene, look({0, 1, 0}), {0, 0, 0}, lppm, false);
    // Seen corner on, the square land spans about 1.41 times its side, so a smaller scale keeps
    // more of it in the panel; draw clips the rest.
    draw(land_img, size * 2, 0, size * 2, size * 2, scene,
         look(glm::normalize(glm::vec3(0.7f, 0.6f, 0.7f))), {0, 0, 0}, lppm * 0.8f, false);
    write_png(land_img, std::filesystem::path(out_dir) / "terrain.png");
    spdlog::info("terrain {} m, {} cells a side: {} triangles, built in {:.1f} ms", desc.size,
                 desc.resolution, land.indices.size() / 3, land_ms);
  }
  return failures == 0 ? 0 : 1;
}
