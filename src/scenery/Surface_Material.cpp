/*
 * Keeps one table from name to material for the whole process, filled by the lookups themselves,
 * and registers the component that names an entry in it.
 */
#include "scenery/Surface_Material.h"

#include <memory>
#include <unordered_map>

namespace {

// Together with std::equal_to<>, is_transparent lets find take a string_view as it is; a
// std::string is built only for a new entry.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// unique_ptr so references handed out stay valid as the table grows.
using MaterialTable = std::unordered_map<std::string, std::unique_ptr<Surface_Material>, NameHash, std::equal_to<>>;

MaterialTable& table() {
  static MaterialTable t;
  return t;
}

}  // namespace

Surface_Material& surface_material(std::string_view name) {
  MaterialTable& t = table();
  if (auto it = t.find(name); it != t.end()) return *it->second;
  return *t.emplace(std::string(name), std::make_unique<Surface_Material>()).first->second;
}

// Destroys the materials, so a reference obtained earlier must not be used afterwards.
void clear_surface_materials() { table().clear(); }

void Surface_Renderer::reflect(hf::Reflect<Surface_Renderer>& r) {
  r.field("material", &Surface_Renderer::material)
      .field("skinned", &Surface_Renderer::skinned)
      .field("main_texture_offset", &Surface_Renderer::main_texture_offset);
}
HF_REGISTER_COMPONENT(Surface_Renderer);
