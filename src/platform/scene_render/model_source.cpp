/*
 * Holds one process-wide ModelSource whose functions can be called without a null check, because
 * filled plugs each empty one before the source is stored.
 */
#include "platform/scene_render/model_source.h"

#include <utility>

namespace hf::scene {

namespace {

ModelSource filled(ModelSource s) {
  if (!s.model) s.model = [](std::string_view, uint32_t) { return std::optional<Model>(); };
  if (!s.knows) s.knows = [](std::string_view) { return false; };
  if (!s.kind) s.kind = [](std::string_view) { return ModelKind::kStatic; };
  if (!s.terrain) s.terrain = [](const TerrainShape&) { return MeshData{}; };
  if (!s.water) s.water = [](float, float, int) { return MeshData{}; };
  return s;
}

ModelSource& current() {
  // Built on first use from an empty source, so a lookup made before set_model_source finds no
  // model instead of throwing std::bad_function_call.
  static ModelSource source = filled({});
  return source;
}

}  // namespace

void set_model_source(ModelSource source) { current() = filled(std::move(source)); }

const ModelSource& model_source() { return current(); }

ModelKind model_kind(std::string_view model_name) { return current().kind(model_name); }

}  // namespace hf::scene
