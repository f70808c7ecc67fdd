#pragma once
// Level data, set by the level designer on scene objects: one LevelMeta per level, one
// MissionMetas per mission listing its levels in order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

class LevelMeta : public hf::Component {
 public:
  /// Kind of enemy filling a level's waves; the kind minus one indexes the level controller's
  /// enemy templates (bear, lion, elephant, wolf, rhinoceros, stag, bull, kingkong, giraffe, zebra).
  enum class enemyType : int32_t {
    none = 0,
    bear = 1,
    lion = 2,
    elephant = 3,
    wolf = 4,
    rhinoceros = 5,
    stag = 6,
    bull = 7,
    kingkong = 8,
    giraffe = 9,
    zebra = 10,
  };

  /// Spawn and path points of one enemy entry, all in the level's world.
  struct Enemy_Meta {
    hf::ObjectRef ref_StartingPOS;            ///< Spawn point.
    hf::ObjectRef ref_Petroling_POS_Root;     ///< Root of the patrol points.
    hf::ObjectRef ref_Hiding_POS_Root;        ///< Root of the hiding points.
    hf::ObjectRef ref_Fake_Targets_POS_Root;  ///< Root of the decoy target points.
    static void reflect(hf::Reflect<Enemy_Meta>& r);
  };
  struct Enemies_List {
    Enemy_Meta ref_desire_enemy_Meta;
    static void reflect(hf::Reflect<Enemies_List>& r);
  };
  struct Level_Details {
    std::vector<int32_t> ref_total_Waves;        ///< Enemies per wave, in wave order. [Limit: each >= 1]
    std::vector<Enemies_List> ref_TotalEnemeis;  ///< Entries used in turn for successive spawns.
    static void reflect(hf::Reflect<Level_Details>& r);
  };

  enemyType ref_SelectedEnemy = enemyType::none;
  hf::ObjectRef ref_World;           ///< The level's world; inactive until the level is chosen.
  hf::ObjectRef ref_PlayerPOS;       ///< Where the player starts.
  float ref_LevelTime = 0.0f;        ///< Time budget, seconds. [Limit: >= 0]
  Level_Details ref_desire_Level;
  int32_t ref_selected_enemyIndex = 0;  ///< Enemy template index, derived from ref_SelectedEnemy.

  /// Derives ref_selected_enemyIndex: kind − 1 for bear..zebra; other kinds keep the scene's value.
  void get_selectedEnmeyIndex();
  int32_t total_enemies() const;

  static void reflect(hf::Reflect<LevelMeta>& r);

 protected:
  void on_created() override { get_selectedEnmeyIndex(); }
};

HF_ENUM_NAMES(LevelMeta::enemyType, {"none", 0}, {"bear", 1}, {"lion", 2}, {"elephant", 3}, {"wolf", 4},
              {"rhinoceros", 5}, {"stag", 6}, {"bull", 7}, {"kingkong", 8}, {"giraffe", 9}, {"zebra", 10});

/// Points of a path root: the root's own transform and every active transform below it, depth
/// first. An unset root gives no points.
std::vector<glm::vec3> path_points(const hf::ObjectRef& root);

class MissionMetas : public hf::Component {
 public:
  std::vector<hf::Ref<LevelMeta>> ref_levelMetas;  ///< The mission's levels, level 1 first.
  static void reflect(hf::Reflect<MissionMetas>& r);
};
