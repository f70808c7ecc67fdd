#pragma once
// Assembles an hf::Model from geometry drawn in model space. Generators think in one frame
// (metres, y up, +z forward, feet on y = 0); the builder moves each piece into its part's own
// space so the part can later be rotated about its pivot.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "art/mesh_builder.h"
#include "platform/render/mesh_data.h"

namespace hf::art {

/// How strongly faces vary in brightness unless a generator asks otherwise: enough to show the
/// facets under a flat sun, too little to read as a second colour.
inline constexpr float kDefaultJitter = 0.06f;

class ModelBuilder {
 public:
  explicit ModelBuilder(std::string name);

  /// Adds a part with its pivot given in model space and returns its index. parent is -1 for a
  /// root or the index of an earlier part. [Limit: name unique, parent < own index]
  int add_part(std::string name, int parent, glm::vec3 pivot_model);

  /// Adds geometry drawn in model space (after transform) to a part.
  void add(int part, const MeshData& mesh, const glm::mat4& transform = glm::mat4(1.0f));

  /// Adds the geometry and its mirror image across x = 0 (both eyes, both horns).
  void add_mirrored(int part, const MeshData& mesh, const glm::mat4& transform = glm::mat4(1.0f));

  /// Geometry of a part so far, in the part's own space (model space minus pivot_of(part)),
  /// for recolouring after the shape is done.
  MeshData& part_mesh(int part);

  /// Pivot of a part in model space, metres.
  glm::vec3 pivot_of(int part) const;

  /// Finishes the model: faces get a brightness jitter from the seed (per part, so parts of
  /// one model differ slightly). The builder is left empty.
  Model finish(uint32_t seed, float jitter = kDefaultJitter);

 private:
  Model model_;
  std::vector<glm::vec3> world_pivot_;
};

/// Model-space pivot of every part of a posed-at-rest model (the sum of pivots up its chain).
std::vector<glm::vec3> rest_pivots(const Model& model);

/// Bounds of a whole model at rest, in model space.
Bounds model_bounds(const Model& model);

}  // namespace hf::art
