#pragma once
// The level row of the selected mission: choosing a level (a locked one too; only the hidden
// Next keeps it from being played) and Next, which enters the store in the play flow.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class Level_SelectionUI : public hf::Component {
 public:
  struct Levels_Meta {
    hf::ObjectRef ref_level;
    hf::ObjectRef ref_lockImg;
    static void reflect(hf::Reflect<Levels_Meta>& r);
  };
  struct Level_Reward_Texts {
    std::string Name;
    std::string L_Gold_Reward;
    std::string L_Cash_Reward;
    std::string L_Reward_Description;
    static void reflect(hf::Reflect<Level_Reward_Texts>& r);
  };

  std::string NormalSprite;
  std::string ClickedSprite;
  hf::ObjectRef LoadingScreen;                ///< Hidden when the screen first runs.
  std::vector<Levels_Meta> ref_total_levels;  ///< One per level of a mission: its length is the level count.
  std::vector<Level_Reward_Texts> Rewarded_Texts;
  int32_t availableLevels = 0;  ///< Unlocked levels of the selected mission, read when shown.
  int32_t selectedMission = 0;  ///< The hub's mission, taken when shown.
  int32_t LevelClicked = 0;     ///< Last level clicked, 1-based.
  int32_t pre_level_Cliked = 1;
  int32_t current_level_Cliked = 1;
  hf::Ref<hf::ui::Text> Level_Gold_Reward;
  hf::Ref<hf::ui::Text> Level_Cash_Reward;
  hf::Ref<hf::ui::Text> Level_Reward_Description;

  /// Highlights and selects level `levelNO` (1-based).
  void ButtonClicked(int32_t levelNO);
  /// "Next": on to the store in the play flow.
  void BasicButtonClick(std::string name);

  static void reflect(hf::Reflect<Level_SelectionUI>& r);

 protected:
  void on_first_run() override;
  void on_enabled() override;

 private:
  hf::Routine butttonClick(int32_t levelNO);
  hf::Routine BasicButtonClicked(std::string name);
};
