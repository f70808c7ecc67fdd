#pragma once
// Gives a piece of level scenery one of two looks: vehicle props follow the chosen car, ground
// cover and trees follow the level (odd levels and level 10 in the first look).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

class Change_Texture : public hf::Component {
 public:
  enum class object_name : int32_t { none = 0, terrain = 1, carbody = 2, woodbox = 3, grass = 4, weed = 5 };

  object_name ref_ojbect_name = object_name::none;
  std::string ref_trees_M;                    ///< Shared tree material (material.h), retextured with the terrain.
  std::vector<std::string> ref_trees_textrs;  ///< 2 tree textures (sprite names): first look, second look.
  std::vector<std::string> terrain_m;         ///< 2 material names each, first look then second.
  std::vector<std::string> carbody_m;
  std::vector<std::string> woodbox_m;
  std::vector<std::string> grass_m;
  std::vector<std::string> weed_m;

  /// 0 for the first look, 1 for the second, by level: 1, 3, 5, 7, 9 and 10 take the first.
  static int32_t level_set(int32_t selected_Level);
  /// 0 for the first look, 1 for the second, by car: car 0 takes the first.
  static int32_t vehicle_set(int32_t active_Car_no);

  static void reflect(hf::Reflect<Change_Texture>& r);

 protected:
  void on_first_run() override;

 private:
  void apply(const std::vector<std::string>& materials, int32_t index, const char* list);
};

HF_ENUM_NAMES(Change_Texture::object_name, {"none", 0}, {"terrain", 1}, {"carbody", 2}, {"woodbox", 3},
              {"grass", 4}, {"weed", 5});
