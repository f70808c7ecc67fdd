// spritegen: draws every picture the menus show (assets/sprites/NAME.png) from code: icons of
// the game's own 3D models, flat vector art, language badges in the installed Noto fonts, and
// small landscape renders of the missions. Nothing is random or timed, so a rerun writes the
// same bytes and a diff of assets/sprites shows exactly what a change did.
//
//   spritegen [--assets DIR] [--out DIR] [--sheet FILE] [NAME ...]
//
// --sheet also writes every picture drawn side by side on the menus' panel colour, to review
// the set at a glance.
//
// With no names it writes every picture, and names any PNG in the output folder that it did
// not write (a picture nothing makes any more; the content test fails on those). It also
// writes slices.json, the borders of the nine-sliced pictures, which the game reads with them;
// drawing only some pictures updates their entries and keeps the others.

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fstream>
#include <map>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "recipes.h"

namespace {

// The slices file keeps its other entries when only some pictures were drawn (`all` false).
std::string write_slices(const std::filesystem::path& file, const std::map<std::string, std::optional<spritegen::Slice>>& drawn,
                         bool all) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  if (!all) {
    std::ifstream in(file);
    const nlohmann::ordered_json old = in ? nlohmann::ordered_json::parse(in, nullptr, false) : nlohmann::ordered_json();
    if (old.is_object() && old.contains("slices") && old["slices"].is_object()) entries = old["slices"];
  }
  for (const auto& [name, slice] : drawn) {
    entries.erase(name);
    if (slice)
      entries[name] = {{"border", {slice->border.x, slice->border.y, slice->border.z, slice->border.w}},
                       {"pixels_per_unit", slice->pixels_per_unit}};
  }
  std::map<std::string, nlohmann::ordered_json> sorted;
  for (const auto& [name, entry] : entries.items()) sorted.emplace(name, entry);
  // One line a picture, so a diff shows which borders changed.
  std::ofstream out(file);
  out << "{\n  \"comment\": \"Written by tools/spritegen: the pictures the game nine-slices, their border in picture "
         "pixels (left, top, right, bottom) and the pixels per canvas unit they were drawn at.\",\n  \"slices\": {";
  const char* sep = "\n";
  for (const auto& [name, entry] : sorted) {
    out << sep << "    \"" << name << "\": " << entry.dump();
    sep = ",\n";
  }
  out << "\n  }\n}\n";
  if (!out) return fmt::format("cannot write {}", file.string());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws the menus' pictures into assets/sprites"};
  std::string assets = HF_ASSETS_DIR;
  std::string out_dir;
  std::vector<std::string> names;
  std::string sheet;
  bool list = false;
  app.add_option("--assets", assets, "Asset folder the mission scenes are read from");
  app.add_option("--out", out_dir, "Where the PNGs go (default: ASSETS/sprites)");
  app.add_option("--sheet", sheet, "Also write a contact sheet of the pictures to this PNG");
  app.add_flag("--list", list, "Print the sprite names and exit");
  app.add_option("names", names, "Pictures to draw (default: all)");
  CLI11_PARSE(app, argc, argv);
  if (out_dir.empty()) out_dir = (std::filesystem::path(assets) / "sprites").string();

  std::vector<spritegen::Recipe> recipes;
  for (auto group : {spritegen::model_recipes, spritegen::flat_recipes, spritegen::badge_recipes, spritegen::scene_recipes,
                     spritegen::hud_recipes, spritegen::title_recipes, spritegen::surface_recipes,
                     spritegen::widget_recipes})
    for (spritegen::Recipe& r : group()) recipes.push_back(std::move(r));
  std::sort(recipes.begin(), recipes.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  if (list) {
    for (const auto& r : recipes) fmt::print("{}\n", r.name);
    return 0;
  }
  for (const std::string& n : names)
    if (std::none_of(recipes.begin(), recipes.end(), [&](const auto& r) { return r.name == n; })) {
      fmt::print(stderr, "spritegen: no picture is called '{}' (--list names them)\n", n);
      return 2;
    }

  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) {
    fmt::print(stderr, "spritegen: cannot make {}: {}\n", out_dir, ec.message());
    return 1;
  }
  spritegen::Fonts fonts;
  spritegen::Context ctx{fonts, assets};
  int failures = 0;
  uintmax_t total = 0;
  std::set<std::string> written;
  std::vector<spritegen::Image> drawn;
  // Pictures drawn this run, and whether the game slices them.
  std::map<std::string, std::optional<spritegen::Slice>> slices;
  for (const spritegen::Recipe& r : recipes) {
    if (!names.empty() && std::find(names.begin(), names.end(), r.name) == names.end()) continue;
    spritegen::Made made = r.make(ctx);
    if (!made.error.empty()) {
      fmt::print(stderr, "spritegen: {}: {}\n", r.name, made.error);
      ++failures;
      continue;
    }
    const std::filesystem::path file = std::filesystem::path(out_dir) / (r.name + ".png");
    if (std::string why = spritegen::write_png(made.image, file.string()); !why.empty()) {
      fmt::print(stderr, "spritegen: {}: {}\n", r.name, why);
      ++failures;
      continue;
    }
    const uintmax_t bytes = std::filesystem::file_size(file, ec);
    total += ec ? 0 : bytes;
    written.insert(file.filename().string());
    slices[r.name] = made.slice;
    if (!sheet.empty()) drawn.push_back(std::move(made.image));
    fmt::print("{:<18} {:>4} x {:<4} {:>7} bytes\n", r.name, made.image.width, made.image.height, bytes);
  }
  fmt::print("{} pictures, {} KiB\n", written.size(), total / 1024);
  if (std::string why = write_slices(std::filesystem::path(out_dir) / "slices.json", slices, names.empty()); !why.empty()) {
    fmt::print(stderr, "spritegen: {}\n", why);
    ++failures;
  }
  if (!sheet.empty() && !drawn.empty()) {
    if (std::string why = spritegen::write_png(spritegen::contact_sheet(drawn), sheet); !why.empty()) {
      fmt::print(stderr, "spritegen: {}\n", why);
      ++failures;
    }
  }
  if (names.empty()) {
    for (const auto& e : std::filesystem::directory_iterator(out_dir, ec))
      if (e.path().extension() == ".png" && !written.count(e.path().filename().string()))
        fmt::print(stderr, "spritegen: {} is not made by any recipe; delete it if nothing uses it\n", e.path().string());
  }
  return failures == 0 ? 0 : 1;
}
