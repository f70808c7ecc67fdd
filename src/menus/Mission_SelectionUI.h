#pragma once
// The mission list: which missions are open, choosing one (the level row then shows its
// levels), and buying a locked mission with gold.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class Mission_SelectionUI : public hf::Component {
 public:
  /// One mission of the list; entry i is mission i + 1.
  struct Missions_Meta {
    hf::ObjectRef ref_mission;  ///< The mission's button.
    hf::ObjectRef ref_lockImg;  ///< Shown over a locked mission.
    bool is_Available = false;  ///< Open while the screen lives.
    int32_t price = 0;          ///< Gold that opens it. [Limit: >= 0]
    static void reflect(hf::Reflect<Missions_Meta>& r);
  };

  // The pop-up's texts, by text name: they show in the player's language.
  static constexpr const char* kBoughtHeading = "congratsh";
  static constexpr const char* kBoughtMessage = "mission_unlocked";
  static constexpr const char* kPoorHeading = "not_enough_coins";
  static constexpr const char* kPoorMessage = "go_to_store_for_coins";

  int32_t availableMissions = 0;  ///< Open missions, read when created. [Limit: 0..entries]
  hf::ObjectRef ref_popUP;        ///< The purchase result pop-up.
  hf::Ref<hf::ui::Text> ref_heading;
  hf::Ref<hf::ui::Text> ref_msg;
  std::vector<Missions_Meta> ref_total_missions;

  /// Chooses an open mission (1-based) or tries to buy a locked one.
  void ButtonClicked(int32_t missionNO);
  void Disable_POPUP();
  /// Marks entries open below availableMissions and shows the locks of the others.
  void unlockedMisssions();

  static void reflect(hf::Reflect<Mission_SelectionUI>& r);

 protected:
  void on_created() override;
  void on_first_run() override;
  void on_enabled() override;

 private:
  hf::Routine butttonClick(int32_t missionNO);
  void show_popup(const char* heading, const char* message);
};
