#pragma once
// Where the render system gets its models. It knows none by name: whoever starts the game fills
// the source in before a scene loads (the game's procedural art, hf::art::install_model_source),
// and every model a MeshRenderer names, the clips that model moves by and the ground of a
// terrain primitive come from it. A name the source does not know is refused when the scene
// loads; with no source filled in, no name is known.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/render/mesh_data.h"
#include "platform/scene_render/pose.h"

namespace hf::scene {

/// A terrain primitive's ground, its numbers already checked (components.h: TerrainParams).
struct TerrainShape {
  uint32_t seed = 0;
  float size = 512.0f;          ///< Side of the square centred on the object, m. [Limit: > 0]
  int resolution = 128;         ///< Cells per side. [Limit: 1..1024]
  float hill_height = 28.0f;    ///< m. [Limit: >= 0]
  float hill_spacing = 150.0f;  ///< m. [Limit: > 0]
  float rim_height = 24.0f;     ///< m. [Limit: >= 0]
  float water_level = 1.2f;     ///< m.
};

struct ModelSource {
  /// The model of that name and seed (the same pair always gives the same model), or nullopt
  /// for a name the source does not know.
  std::function<std::optional<Model>(std::string_view name, uint32_t seed)> model;
  /// Whether `model` knows the name; asked when a scene loads, before anything is built.
  std::function<bool(std::string_view name)> knows;
  /// The clips a model of that name moves by; kStatic (never posed) for one that has none. Its
  /// parts' roles in those clips come from the parts' own names (part_role).
  std::function<ModelKind(std::string_view name)> kind;
  /// The ground of a terrain primitive: flat-shaded and coloured by surface.
  std::function<MeshData(const TerrainShape& shape)> terrain;
  /// A see-through water plane at y = level over the square of that side, in resolution²
  /// cells.
  std::function<MeshData(float size, float level, int resolution)> water;
};

/// Replaces the source the render systems and MeshRenderers read from; a function left empty
/// knows nothing (no model, kStatic, an empty mesh).
void set_model_source(ModelSource source);
const ModelSource& model_source();

/// Which set of clips the named model uses, from the source.
ModelKind model_kind(std::string_view model_name);

}  // namespace hf::scene
