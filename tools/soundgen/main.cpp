// soundgen: renders every clip the game ships into a folder as 16-bit mono WAV.
//   soundgen <output-folder> [clip-name ...]
// With names, only those clips are rendered.

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "clips.h"

// Gathers the recipes of all six groups, then renders and writes the selected ones one at a time.
// A failed write or an unknown name is counted and the run goes on, so the exit code is 1 after
// any failure and 2 for missing arguments.
int main(int argc, char** argv) {
  using namespace hf::soundgen;
  if (argc < 2) {
    std::fprintf(stderr, "usage: soundgen <output-folder> [clip-name ...]\n");
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  // With argc == 2 the range is empty, which the loop below takes as "render everything".
  const std::set<std::string> only(argv + 2, argv + argc);
  std::set<std::string> unmatched = only;
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot create %s: %s\n", out_dir.string().c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<Recipe> all;
  for (auto group : {animal_recipes, weapon_recipes, interface_recipes, voice_recipes, ambience_recipes, music_recipes}) {
    for (Recipe& r : group()) all.push_back(std::move(r));
  }
  int failures = 0;
  size_t total_bytes = 0;
  for (const Recipe& r : all) {
    if (!only.empty() && !only.count(r.name)) continue;
    // Erased before rendering, so a clip whose write fails is not also reported as unknown.
    unmatched.erase(r.name);
    const Buffer b = r.make();
    if (!write_wav(out_dir / (r.name + ".wav"), b)) {
      ++failures;
      continue;
    }
    // A 44-byte WAV header plus two bytes per sample: one second is 44 + 22050 * 2 = 44144 bytes.
    total_bytes += 44 + b.size() * 2;
    std::printf("%-18s %6.2f s  %s\n", r.name.c_str(), static_cast<double>(b.size()) / kRate, r.description.c_str());
  }
  for (const std::string& unknown : unmatched) {
    std::fprintf(stderr, "soundgen: no clip named '%s'\n", unknown.c_str());
    ++failures;
  }
  std::printf("total %.2f MB\n", static_cast<double>(total_bytes) / (1024.0 * 1024.0));
  return failures == 0 ? 0 : 1;
}
