#pragma once
// GPU copies of the models a scene draws. Each distinct model (name and seed, or primitive and
// its parameters) is built and uploaded once, however many objects show it; the renderer then
// batches all copies of one part into one instanced call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/mesh_data.h"
#include "platform/render/render_types.h"
#include "platform/scene_render/model_source.h"
#include "platform/scene_render/pose.h"

namespace hf {
class Renderer;
struct Picture;
}

namespace hf::scene {

class MeshRenderer;
struct TerrainParams;

struct CachedPart {
  MeshHandle mesh;           ///< Invalid for parts with no geometry (markers such as "muzzle").
  int parent = -1;           ///< Index of the parent part, or -1. [Limit: < own index]
  glm::vec3 pivot{0.0f};     ///< In the parent part's space, metres.
  PartRole role = PartRole::kOther;
  glm::vec3 centre{0.0f};    ///< Middle of its geometry, in its own space, metres.
  float radius = 0.0f;       ///< Farthest vertex from `centre`, metres: how big the part looks.
  bool see_through = false;  ///< Some vertex alpha is below 1 (water, flames): drawn blended, after the opaque.
};

/// How a model shows in a map (a texture camera's view from above), where one draw call costs
/// more than the triangles it draws on a software renderer: terrain as one mesh, everything
/// else as a shared flat shape over its footprint in the colour it shows from above, so all
/// the trees and rocks of a map are one instanced call.
enum class MapForm : uint8_t {
  kWhole,  ///< Its opaque parts as one mesh, map_mesh (terrain, coarser); see-through parts as they are.
  kDisc,   ///< A flat disc over its footprint at its top (trees, rocks, animals, vehicles).
  kBlock,  ///< A block filling its bounds (boxes, planes: exact for their one colour).
};

struct CachedModel {
  std::string key;           ///< What it was built from ("rock#2", "box|1,1,1|...").
  bool ok = false;           ///< Built and uploaded; false entries draw nothing (the reason was logged).
  ModelKind kind = ModelKind::kStatic;
  std::vector<CachedPart> parts;  ///< Parents first.
  glm::vec3 centre{0.0f};    ///< Centre of the rest-pose bounds, model space, metres.
  float radius = 0.0f;       ///< Radius of a sphere around the rest pose, metres.
  float root_height = 1.0f;  ///< Height of the root pivot, metres (posing scale).
  float wheel_radius = 0.4f; ///< Metres; cars only.
  int triangles = 0;         ///< Summed over parts.
  /// The whole model at rest as one mesh, for posed models seen too small for their motion to
  /// show: one draw instead of one per part. Invalid for static models and the helicopter
  /// (its rotors should turn however far away it flies).
  MeshHandle far_mesh;
  /// Parts are culled one by one (terrain tiles): worth it for big static ground, where most
  /// of the mesh lies behind or beside the camera.
  bool cull_parts = false;
  MapForm map_form = MapForm::kDisc;
  MeshHandle map_mesh;              ///< kWhole only: the opaque ground as one mesh (terrain: coarser).
  glm::vec3 bounds_min{0.0f};       ///< Rest-pose bounds, model space, metres.
  glm::vec3 bounds_max{0.0f};       ///< Rest-pose bounds, model space, metres.
  /// Linear RGB of what faces the sky, weighted by the area seen from above; alpha 1.
  glm::vec4 map_color{1.0f};
};

struct ModelCacheStats {
  int models_built = 0;    ///< Distinct models built and uploaded so far.
  int meshes_uploaded = 0; ///< Part meshes now on the GPU.
  int failures = 0;        ///< Models that could not be built or uploaded.
};

class ModelCache {
 public:
  explicit ModelCache(Renderer& renderer) : renderer_(renderer) {}
  ~ModelCache();
  ModelCache(const ModelCache&) = delete;
  ModelCache& operator=(const ModelCache&) = delete;

  /// The slot of the model `mr` shows, building and uploading it on first use.
  int32_t slot_for(const MeshRenderer& mr);
  /// The slot of that model with `texture` laid on (textured_model), one repeat every
  /// `metres`, moved by `texel` whole texels; built on first use under the texture's name.
  int32_t textured_slot_for(const MeshRenderer& mr, const std::string& texture_name, const Picture& texture,
                            float metres, glm::ivec2 texel);
  const CachedModel& at(int32_t slot) const { return models_[static_cast<size_t>(slot)]; }
  size_t size() const { return models_.size(); }
  ModelCacheStats stats() const { return stats_; }

  /// The cache key of what `mr` shows (same key, same uploaded model).
  static std::string key_of(const MeshRenderer& mr);

  /// The shared shape a kDisc or kBlock model is drawn with in a map, white, uploaded on first
  /// use: a disc of radius 1 facing up at y = 0, or a cube of side 1 centred on the origin.
  /// Invalid for kWhole.
  MeshHandle map_shape(MapForm form);

 private:
  /// What a renderer shows, built but not uploaded.
  struct Source {
    std::optional<Model> model;
    ModelKind kind = ModelKind::kStatic;
    MapForm form = MapForm::kDisc;
    std::optional<MeshData> map_mesh;  ///< kWhole's coarser ground.
  };
  Source source_of(const MeshRenderer& mr) const;
  /// `map_mesh` stands in for the merged opaque parts of a kWhole model (a coarser terrain).
  int32_t add(std::string key, const Model* model, ModelKind kind, const std::string& what, MapForm map_form,
              const MeshData* map_mesh = nullptr);

  Renderer& renderer_;
  MeshHandle disc_;
  MeshHandle block_;
  std::vector<CachedModel> models_;
  std::unordered_map<std::string, int32_t> by_key_;
  ModelCacheStats stats_;
};

/// Builds the geometry a primitive MeshRenderer stands for: one part, or for terrain its tiles
/// and the water.
Model primitive_model(const MeshRenderer& mr);

/// The ground a terrain primitive asks of the model source: its numbers checked, each out of
/// range one replaced (a warning names `what` for a resolution out of range; empty is silent).
TerrainShape terrain_shape(const TerrainParams& params, std::string_view what = {});

/// Cuts a mesh into square tiles of `tile` metres over x and z by where each triangle's centre
/// falls; the tiles keep the mesh's own coordinates, so they meet without cracks. Empty tiles
/// are left out. [Limit: tile > 0]
std::vector<MeshData> split_into_tiles(const MeshData& mesh, float tile);

/// The parts of `model` a renderer shows: with `part` only that part and those below it, the
/// part's pivot moved to the origin; never the `hidden` parts or those below them. Null (with
/// a warning naming `what`) when `part` is not in the model; a hidden name that is not is only
/// reported.
std::optional<Model> parts_of(const Model& model, const std::string& part, const std::vector<std::string>& hidden,
                              const std::string& what);

/// `model` with `texture` laid over it by a box projection in rest-pose model space, one repeat
/// every `metres` and shifted by `offset` repeats: each face takes the texel under its centre,
/// multiplied into its colour. Faces bigger than a texel are cut first (longest first) within a
/// triangle budget. A texture that is empty or not whole gives the model unchanged.
Model textured_model(const Model& model, const Picture& texture, float metres, glm::vec2 offset);

/// Tiles per side a terrain is cut into, so the tiles off screen are not drawn.
inline constexpr int kTerrainTilesPerSide = 8;

/// The colour a model shows from straight above: the vertex colours of its upward faces,
/// weighted by the area each covers seen from above (linear RGB, alpha 1). Models with no
/// upward face give their plain area-weighted colour; empty ones white.
glm::vec4 color_from_above(const Model& model);

}  // namespace hf::scene
