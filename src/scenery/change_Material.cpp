#include "scenery/change_Material.h"

#include <spdlog/spdlog.h>

#include "scenery/Surface_Material.h"

void change_Material::reflect(hf::Reflect<change_Material>& r) { r.field("ref_matType", &change_Material::ref_matType); }
HF_REGISTER_COMPONENT(change_Material);

void change_Material::on_first_run() {
  Surface_Renderer* skin = nullptr;
  for (Surface_Renderer* r : object().get_components<Surface_Renderer>())
    if (r->skinned) {
      skin = r;
      break;
    }
  if (skin == nullptr) {
    spdlog::warn("{}: change_Material needs a skinned Surface_Renderer on its object", object().path());
    return;
  }
  if (ref_matType.empty()) {
    spdlog::warn("{}: change_Material has no materials to choose from", object().path());
    return;
  }
  picked_ = engine().random().range(0, static_cast<int>(ref_matType.size()));
  skin->material = ref_matType[static_cast<size_t>(picked_)];
}
