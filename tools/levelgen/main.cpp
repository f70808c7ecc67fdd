// levelgen: writes the three shipped mission scenes (assets/scenes/Mission1.json .. Mission3.json)
// from the level plan in plan.cpp. Everything is seeded, so a rerun rewrites identical files
// and a diff shows exactly what a change to the generator did.
//
//   levelgen [ASSETS_DIR]        (default: the source tree's assets/)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "mission.h"

namespace {

bool read_json(const std::filesystem::path& file, levelgen::J& out) {
  std::ifstream in(file);
  if (!in) {
    fmt::print(stderr, "levelgen: {} cannot be read\n", file.string());
    return false;
  }
  try {
    out = levelgen::J::parse(in);
  } catch (const std::exception& e) {
    fmt::print(stderr, "levelgen: {} is not valid JSON: {}\n", file.string(), e.what());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path assets = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(HF_ASSETS_DIR);
  levelgen::Templates templates;
  if (!read_json(assets / "templates" / "Enemy_Soldier.json", templates.soldier) ||
      !read_json(assets / "templates" / "Ambient_Animal.json", templates.deer))
    return 1;
  for (const levelgen::AnimalInfo& a : levelgen::animals()) {
    levelgen::J creature;
    if (!read_json(assets / "templates" / (a.templ + ".json"), creature)) return 1;
    for (const levelgen::J& c : creature.value("components", levelgen::J::array()))
      if (c.value("type", "") == "Enemy_AI" && c.contains("fields") && c["fields"].contains("alert_Threshold"))
        templates.alarm[a.templ] = c["fields"]["alert_Threshold"].get<float>();
  }
  for (int m = 1; m <= levelgen::kMissions; ++m) {
    const std::filesystem::path out = assets / "scenes" / fmt::format("Mission{}.json", m);
    const std::string text = levelgen::pretty(levelgen::mission_scene(m, templates));
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
      fmt::print(stderr, "levelgen: {} cannot be written\n", out.string());
      return 1;
    }
    fmt::print("{}: {} KiB\n", out.string(), text.size() / 1024);
  }
  return 0;
}
