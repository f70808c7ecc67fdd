/*
 * Turns pieces drawn in one model-space frame into parts that store their geometry and pivots
 * relatively. add_part records each pivot twice, relative to the parent in the model and absolute
 * in world_pivot_, and add uses the absolute one to shift geometry. finish comes last, since it
 * hands the model out and clears both. make_named is the table lookup the model families share.
 */
#include "art/model_builder.h"

#include <cassert>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

namespace hf::art {

ModelBuilder::ModelBuilder(std::string name) { model_.name = std::move(name); }

int ModelBuilder::add_part(std::string name, int parent, glm::vec3 pivot_model) {
  assert(parent < static_cast<int>(model_.parts.size()));
  ModelPart part;
  part.name = std::move(name);
  part.parent = parent;
  // A head at y 1.5 on a body at 0.95 stores 0.55. Only the direct parent is subtracted, because
  // its recorded pivot is already absolute.
  part.pivot = parent < 0 ? pivot_model : pivot_model - world_pivot_[static_cast<size_t>(parent)];
  model_.parts.push_back(std::move(part));
  world_pivot_.push_back(pivot_model);
  return static_cast<int>(model_.parts.size() - 1);
}

void ModelBuilder::add(int part, const MeshData& mesh, const glm::mat4& transform) {
  assert(part >= 0 && part < static_cast<int>(model_.parts.size()));
  // The caller's transform runs first, then the shift that puts the pivot at the part's origin.
  glm::mat4 to_local = glm::translate(glm::mat4(1.0f), -world_pivot_[static_cast<size_t>(part)]);
  append(model_.parts[static_cast<size_t>(part)].mesh, mesh, to_local * transform);
}

void ModelBuilder::add_mirrored(int part, const MeshData& mesh, const glm::mat4& transform) {
  add(part, mesh, transform);
  // The reflection is applied after the transform, so the placement is mirrored along with the
  // shape.
  add(part, mesh, glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * transform);
}

MeshData& ModelBuilder::part_mesh(int part) {
  assert(part >= 0 && part < static_cast<int>(model_.parts.size()));
  return model_.parts[static_cast<size_t>(part)].mesh;
}

glm::vec3 ModelBuilder::pivot_of(int part) const { return world_pivot_[static_cast<size_t>(part)]; }

Model ModelBuilder::finish(uint32_t seed, float jitter) {
  for (size_t i = 0; i < model_.parts.size(); ++i) {
    // Hashing in the part index gives parts of one model different jitter.
    jitter_face_colors(model_.parts[i].mesh, hash_u32(seed, static_cast<uint32_t>(i)), jitter);
  }
  world_pivot_.clear();
  return std::exchange(model_, Model{});
}

std::optional<Model> make_named(std::span<const NamedModel> table, std::string_view name, uint32_t seed) {
  // The first match wins, and only its generator runs.
  for (const NamedModel& e : table)
    if (e.name == name) return e.make(seed);
  return std::nullopt;
}

}  // namespace hf::art
