#pragma once
// Plain geometry handed from the art generators to the renderer. Low-poly art is coloured per
// vertex, so there are no textures or UVs to carry.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace hf {

struct Vertex {
  glm::vec3 position;  ///< Metres, in the part's own space (the pivot is the origin).
  glm::vec3 normal;    ///< Unit length; flat-shaded art repeats vertices per face.
  glm::vec4 color;     ///< Linear RGBA. [Limit: each channel 0..1]
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  ///< Triangle list, counter-clockwise front faces.
};

/// One rigid piece of a model. Animation poses a model by rotating and moving its parts about
/// their pivots, so an animal's leg is a part whose pivot sits at the hip.
struct ModelPart {
  std::string name;         ///< "body", "head", "leg_fl", "rotor", ... Unique within a model.
  int parent = -1;          ///< Index of the parent part, or -1 for the model root. [Limit: < own index]
  glm::vec3 pivot{0.0f};    ///< Pivot in the parent part's space (model space for roots), metres.
  MeshData mesh;            ///< Geometry relative to the pivot.
};

struct Model {
  std::string name;                ///< The name it was built from: "rock", "jeep", ...
  std::vector<ModelPart> parts;    ///< Parents come before their children.
};

}  // namespace hf
