/*
 * Picks one of two looks for a scene object, once at its first run, from the car and level numbers
 * held by Game_Controller. Each number is reduced to an index, 0 or 1, which chooses a material
 * name from the list matching the object's kind. The name goes to the object's MeshRenderer;
 * terrain also retextures the tree material. Nothing here watches for later changes, so both
 * numbers must be set before the first run.
 */
#include "localisation/Change_Texture.h"

#include <array>
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/material.h"

namespace {
// The levels drawn in the first look; every other number, 0 and anything past 10 included,
// takes the second.
constexpr std::array<int32_t, 6> kFirstLookLevels{1, 3, 5, 7, 9, 10};
}  // namespace

void Change_Texture::reflect(hf::Reflect<Change_Texture>& r) {
  r.field("ref_ojbect_name", &Change_Texture::ref_ojbect_name)
      .field("ref_trees_M", &Change_Texture::ref_trees_M)
      .field("ref_trees_textrs", &Change_Texture::ref_trees_textrs)
      .field("terrain_m", &Change_Texture::terrain_m)
      .field("carbody_m", &Change_Texture::carbody_m)
      .field("woodbox_m", &Change_Texture::woodbox_m)
      .field("grass_m", &Change_Texture::grass_m)
      .field("weed_m", &Change_Texture::weed_m);
}

int32_t Change_Texture::level_set(int32_t selected_Level) {
  // Level 7 is in the list and gives 0; level 4 is not, so find returns end() and the result is 1.
  return std::find(kFirstLookLevels.begin(), kFirstLookLevels.end(), selected_Level) != kFirstLookLevels.end() ? 0 : 1;
}

int32_t Change_Texture::vehicle_set(int32_t active_Car_no) { return active_Car_no == 0 ? 0 : 1; }

void Change_Texture::apply(const std::vector<std::string>& materials, int32_t index, const char* list) {
  // The cast also refuses a negative index: -1 becomes the largest size_t, which no list size
  // exceeds.
  if (static_cast<size_t>(index) >= materials.size()) {
    spdlog::warn("{}: Change_Texture.{} has {} materials, none for look {}", object().path(), list,
                 materials.size(), index);
    return;
  }
  hf::scene::MeshRenderer* renderer = object().get_component<hf::scene::MeshRenderer>();
  if (renderer == nullptr) {
    spdlog::warn("{}: Change_Texture needs a MeshRenderer on its object", object().path());
    return;
  }
  renderer->material = materials[static_cast<size_t>(index)];
}

void Change_Texture::on_first_run() {
  const Game_Controller& hub = Game_Controller::Instance();
  const int32_t car = vehicle_set(hub.active_Car_no);
  if (ref_ojbect_name == object_name::woodbox) apply(woodbox_m, car, "woodbox_m");
  if (ref_ojbect_name == object_name::carbody) apply(carbody_m, car, "carbody_m");

  const int32_t level = level_set(hub.selected_Level);
  switch (ref_ojbect_name) {
    case object_name::terrain:
      // The texture and material lists are checked separately, so a short ref_trees_textrs leaves
      // the trees as they are while the terrain still gets its own material.
      if (static_cast<size_t>(level) < ref_trees_textrs.size())
        hf::scene::material(ref_trees_M).main_texture = ref_trees_textrs[static_cast<size_t>(level)];
      else
        spdlog::warn("{}: Change_Texture.ref_trees_textrs has {} textures, none for look {}", object().path(),
                     ref_trees_textrs.size(), level);
      apply(terrain_m, level, "terrain_m");
      break;
    case object_name::grass: apply(grass_m, level, "grass_m"); break;
    case object_name::weed: apply(weed_m, level, "weed_m"); break;
    default: break;
  }
}
