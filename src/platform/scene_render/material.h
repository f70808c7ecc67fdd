#pragma once
// Materials: named, shared surface looks a MeshRenderer may draw with. A material's colour
// multiplies the model's own colours, and its main texture (a picture from the sprite folder,
// or one published at run time) is laid over the model by a box projection. Materials are
// shared: giving one a new texture changes every renderer that names it (a level's trees). The
// texture offset is each renderer's own, so scrolling one arrow does not scroll every arrow.
//
// Low-poly art carries no texture coordinates, so the render system bakes a texture into a
// copy of the model's vertex colours: each face takes the texel under its centre (big faces
// are cut first, within a budget), which keeps the flat-shaded look. An offset moves the
// picture in whole texels.
//
// Scene data defines materials with a MaterialLibrary, and a MeshRenderer names one:
//   { "type": "MaterialLibrary", "fields": { "materials": [
//       { "name": "arrow", "main_texture": "arrow_chevrons", "texture_metres": 2 },
//       { "name": "rock_dusk", "color": "#B0A090" } ] } }
//   { "type": "MeshRenderer", "fields": { "model": "rock", "material": "rock_dusk" } }

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace hf::scene {

struct Material {
  glm::vec4 color{1.0f};         ///< Multiplies the model's colours, display RGBA. [Limit: 0..1 each]
  std::string main_texture;      ///< Sprite name of the picture laid over the model; empty for none.
  float texture_metres = 1.0f;   ///< Metres one repeat of the texture covers. [Limit: > 0]
};

/// The material named `name`, made plain (white, no texture) on first use. The table lives for
/// the process, as material assets do; a MaterialLibrary that loads sets its entries again.
/// Game loop only.
Material& material(std::string_view name);
/// The material named `name`, or null when nothing has defined it.
const Material* find_material(std::string_view name);
/// Forgets every material (tests).
void clear_materials();

/// One material as scene data names it.
struct MaterialEntry {
  std::string name;              ///< What renderers name. [Limit: not empty, unique in its library]
  glm::vec4 color{1.0f};         ///< Display RGBA.
  std::string main_texture;      ///< Sprite name; empty for none.
  float texture_metres = 1.0f;   ///< [Limit: > 0]

  static void reflect(Reflect<MaterialEntry>& r);
};

/// Defines a scene's materials when it is created, replacing any of the same names.
class MaterialLibrary : public Component {
 public:
  std::vector<MaterialEntry> materials;

  static void reflect(Reflect<MaterialLibrary>& r);

 protected:
  void on_created() override;
};

}  // namespace hf::scene
