#pragma once
// Materials as the scenery code sees them. A material is a named, shared surface: changing its
// main texture changes every renderer that draws with it. A renderer names the material it
// draws with, and keeps its own texture offset (scrolling one arrow must not scroll every
// arrow that shares its material).
//
// The render layer has no material model of its own yet; it reads these when it draws a
// renderer (render code looks an object's Surface_Renderer up and the material by name).

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/engine.h"

/// A shared material.
struct Surface_Material {
  std::string main_texture;                  ///< Texture name; empty = the model's own colours.
};

/// The material named `name`, made empty on first use. Names are case-sensitive. The table
/// lives for the process, like material assets do.
Surface_Material& surface_material(std::string_view name);
/// Forgets every material (tests).
void clear_surface_materials();

/// Which material a mesh renderer (or a skinned one) draws with.
class Surface_Renderer : public hf::Component {
 public:
  std::string material;                  ///< Name of a Surface_Material; empty = the model's own look.
  bool skinned = false;                  ///< A skinned mesh renderer (animated characters).
  glm::vec2 main_texture_offset{0.0f};   ///< Texture units, this renderer only; wraps at 1.

  static void reflect(hf::Reflect<Surface_Renderer>& r);
};
