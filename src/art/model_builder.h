#pragma once
// Assembles an hf::Model from geometry drawn in model space. Generators think in one frame
// (metres, y up, +z forward, feet on y = 0); the builder moves each piece into its part's own
// space so the part can later be rotated about its pivot.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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

/// One generator of a family's table, by the name it is asked for.
struct NamedModel {
  std::string_view name;
  Model (*make)(uint32_t seed);
};

/// The names of a family's table, in its order.
template <size_t N>
constexpr std::array<std::string_view, N> names_of(const std::array<NamedModel, N>& table) {
  std::array<std::string_view, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = table[i].name;
  return out;
}

/// The model of that name from a family's table, or nullopt when the table has no such name.
std::optional<Model> make_named(std::span<const NamedModel> table, std::string_view name, uint32_t seed);

}  // namespace hf::art
