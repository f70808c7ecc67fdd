/*
 * On its first run, writes one name from ref_matType to one renderer. The object's own renderers
 * are searched first and its active subtree only if none of them is skinned. Without a renderer or
 * names it logs a warning and picked_ stays -1.
 */
#include "scenery/change_Material.h"

#include <spdlog/spdlog.h>

#include "platform/scene_render/components.h"
#include "platform/scene_render/model_source.h"

void change_Material::reflect(hf::Reflect<change_Material>& r) { r.field("ref_matType", &change_Material::ref_matType); }

namespace {

// The empty test comes first, so model_kind is not asked about a renderer without a model.
bool skinned(const hf::scene::MeshRenderer& r) {
  return !r.model.empty() && hf::scene::model_kind(r.model) != hf::scene::ModelKind::kStatic;
}

}  // namespace

void change_Material::on_first_run() {
  hf::scene::MeshRenderer* skin = nullptr;
  for (hf::scene::MeshRenderer* r : object().get_components<hf::scene::MeshRenderer>())
    if (skinned(*r)) {
      skin = r;
      break;
    }
  if (skin == nullptr) {
    for (hf::Transform* t : transform().active_subtree()) {
      if (t == &transform()) continue;
      // This loop runs on after a match; the null test keeps the first one found.
      for (hf::scene::MeshRenderer* r : t->object().get_components<hf::scene::MeshRenderer>())
        if (skin == nullptr && skinned(*r)) skin = r;
      if (skin != nullptr) break;
    }
  }
  if (skin == nullptr) {
    spdlog::warn("{}: change_Material needs an animated MeshRenderer on its object or below it", object().path());
    return;
  }
  if (ref_matType.empty()) {
    spdlog::warn("{}: change_Material has no materials to choose from", object().path());
    return;
  }
  picked_ = engine().random().range(0, static_cast<int>(ref_matType.size()));
  skin->material = ref_matType[static_cast<size_t>(picked_)];
}
