/*
 * Keeps one process-wide table of materials by name, which library components fill and lookups
 * read. Load checks reject unnamed entries, bad texture scales and repeated names within a
 * library. Setting a name again overwrites its material in place, so references already handed out
 * see the new look.
 */
#include "platform/scene_render/material.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

namespace hf::scene {

namespace {

// With std::equal_to<>, is_transparent lets find() take a string_view without building a
// std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// unique_ptr so references handed out stay valid as the table grows.
using MaterialTable = std::unordered_map<std::string, std::unique_ptr<Material>, NameHash, std::equal_to<>>;

MaterialTable& table() {
  static MaterialTable t;
  return t;
}

}  // namespace

// Only a miss copies the name and adds an entry; use find_material() to look without adding.
Material& material(std::string_view name) {
  MaterialTable& t = table();
  if (auto it = t.find(name); it != t.end()) return *it->second;
  return *t.emplace(std::string(name), std::make_unique<Material>()).first->second;
}

const Material* find_material(std::string_view name) {
  const MaterialTable& t = table();
  auto it = t.find(name);
  return it == t.end() ? nullptr : it->second.get();
}

// Destroys the materials, so references and pointers obtained earlier must not be used afterwards.
void clear_materials() { table().clear(); }

void MaterialEntry::reflect(Reflect<MaterialEntry>& r) {
  r.field("name", &MaterialEntry::name,
          std::function<bool(const std::string&, LoadContext&)>([](const std::string& n, LoadContext& ctx) {
            if (!n.empty()) return true;
            ctx.error("a material needs a name");
            return false;
          }))
      .field("color", &MaterialEntry::color)
      .field("main_texture", &MaterialEntry::main_texture)
      .field("texture_metres", &MaterialEntry::texture_metres,
             std::function<bool(const float&, LoadContext&)>([](const float& m, LoadContext& ctx) {
               // NaN and infinity are refused along with zero and negatives.
               if (std::isfinite(m) && m > 0.0f) return true;
               ctx.error(fmt::format("texture_metres must be above 0, not {}", m));
               return false;
             }));
}

void MaterialLibrary::reflect(Reflect<MaterialLibrary>& r) {
  r.field("materials", &MaterialLibrary::materials,
          std::function<bool(const std::vector<MaterialEntry>&, LoadContext&)>(
              [](const std::vector<MaterialEntry>& list, LoadContext& ctx) {
                // Holds views into the list's own names, which stay put during the loop.
                std::set<std::string_view> seen;
                for (const MaterialEntry& m : list) {
                  if (seen.insert(m.name).second) continue;
                  ctx.error(fmt::format("the material '{}' is defined twice", m.name));
                  return false;
                }
                return true;
              }));
}

void MaterialLibrary::on_created() {
  for (const MaterialEntry& m : materials) material(m.name) = Material{m.color, m.main_texture, m.texture_metres};
}

}  // namespace hf::scene
