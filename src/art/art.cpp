/*
 * Resolves a model name by rewriting aliases, then offering it to one family builder after another
 * until one returns a model.
 */
#include "art/art.h"

#include <spdlog/spdlog.h>

#include <array>
#include <vector>

namespace hf::art {
namespace {

struct Alias {
  std::string_view alias;
  std::string_view name;
};

// Names the game's data uses for models that are listed under a shorter or longer name.
constexpr std::array<Alias, 2> kAliases = {{{"rhinoceros", "rhino"}, {"heli", "helicopter"}}};

std::vector<std::string_view> collect_names() {
  std::vector<std::string_view> out;
  // The order here is the order callers see; a name in two lists would appear twice.
  for (auto list : {animal_names(), vehicle_names(), character_names(), weapon_names(),
                    prop_names(), scenery_names()})
    out.insert(out.end(), list.begin(), list.end());
  return out;
}

}  // namespace

std::optional<Model> make_model(std::string_view name, uint32_t seed) {
  // The loop runs on after a match, so a replacement equal to a later alias would be rewritten
  // again.
  for (const auto& a : kAliases)
    if (a.alias == name) name = a.name;
  // The first builder to succeed wins, so order decides any name two families share.
  if (auto m = make_animal(name, seed)) return m;
  if (auto m = make_vehicle(name, seed)) return m;
  if (auto m = make_character(name, seed)) return m;
  if (auto m = make_prop(name, seed)) return m;
  if (auto m = make_scenery(name, seed)) return m;
  spdlog::warn("art: no model is called '{}'", name);
  return std::nullopt;
}

std::span<const std::string_view> model_names() {
  // Built on the first call and kept until exit, so returned spans stay valid.
  static const std::vector<std::string_view> names = collect_names();
  return names;
}

}  // namespace hf::art
