/*
 * Shows which missions are open and handles clicks on them. The open count is read when the object
 * is created and turned into per-mission flags and lock pictures on the first run. A click on an
 * open mission stores it in Game_Controller and moves to the level screen; a click on a locked one
 * tries to buy it with gold and reports the result in a pop-up.
 */
#include "menus/Mission_SelectionUI.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "platform/prefs/prefs.h"
#include "store/Store_Inventroy.h"

namespace {
// The same screen index as in MainMenuUI.cpp; the two copies must change together.
constexpr int32_t kLevelScreen = 2;
}

void Mission_SelectionUI::Missions_Meta::reflect(hf::Reflect<Missions_Meta>& r) {
  r.field("ref_mission", &Missions_Meta::ref_mission)
      .field("ref_lockImg", &Missions_Meta::ref_lockImg)
      .field("is_Available", &Missions_Meta::is_Available)
      .field("price", &Missions_Meta::price);
}

void Mission_SelectionUI::reflect(hf::Reflect<Mission_SelectionUI>& r) {
  r.field("ref_popUP", &Mission_SelectionUI::ref_popUP)
      .field("ref_heading", &Mission_SelectionUI::ref_heading)
      .field("ref_msg", &Mission_SelectionUI::ref_msg)
      .field("ref_total_missions", &Mission_SelectionUI::ref_total_missions)
      .method("ButtonClicked", &Mission_SelectionUI::ButtonClicked)
      .method("Disable_POPUP", &Mission_SelectionUI::Disable_POPUP);
}

// Runs ahead of the first-run step, which needs availableMissions to set the locks. The count is
// capped at the list length: a stored 7 with 5 entries gives 5.
void Mission_SelectionUI::on_created() {
  const auto entries = static_cast<int32_t>(ref_total_missions.size());
  availableMissions =
      std::min(GamePrefs().get_int(pref_keys::UnlockedMissions, pref_keys::UnlockedMissionsDefault), entries);
}

void Mission_SelectionUI::on_first_run() {
  Game_Controller& hub = Game_Controller::Instance();
  hub.ref_Mission_SelectionUI = hf::Ref<Mission_SelectionUI>(this);
  hub.totalMissions = static_cast<int32_t>(ref_total_missions.size());
  unlockedMisssions();
}

void Mission_SelectionUI::on_enabled() { menu_helpers::set_active(ref_popUP, false); }

void Mission_SelectionUI::unlockedMisssions() {
  for (size_t i = 0; i < ref_total_missions.size(); ++i) {
    Missions_Meta& m = ref_total_missions[i];
    // The index is 0-based and the count is not: with availableMissions 2, entries 0 and 1
    // (missions 1 and 2) are open and entry 2 is the first locked one.
    m.is_Available = static_cast<int32_t>(i) < availableMissions;
    menu_helpers::set_active(m.ref_lockImg, !m.is_Available);
  }
}

void Mission_SelectionUI::ButtonClicked(int32_t missionNO) { start_routine(butttonClick(missionNO)); }

hf::Routine Mission_SelectionUI::butttonClick(int32_t missionNO) {
  menu_helpers::button_sound();
  const int32_t index = missionNO - 1;
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (!menu_helpers::check_index(*this, "ref_total_missions (mission number - 1)", index, ref_total_missions.size()))
    co_return;
  // Taken after the wait, so no reference into the vector is held while the routine is suspended,
  // and the availability tested next is the current one.
  Missions_Meta& mission = ref_total_missions[static_cast<size_t>(index)];
  if (mission.is_Available) {
    // Must come before the screen change: the level screen copies selected_Mission from the hub
    // when it is shown.
    Game_Controller::Instance().selected_Mission = missionNO;
    menu_helpers::show_screen(*this, kLevelScreen);
    co_return;
  }
  Store_Inventroy* store = menu_helpers::store_inventory();
  if (store == nullptr) {
    spdlog::error("{} (Mission_SelectionUI): no store inventory; mission {} cannot be bought", object().path(),
                  missionNO);
    co_return;
  }
  // The price is checked before anything changes, so a refused purchase leaves the lock, the gold
  // and the preferences as they were.
  if (store->isValidPurchase(mission.price)) {
    // Bought, not entered: the player clicks the now open mission to play it.
    mission.is_Available = true;
    menu_helpers::set_active(mission.ref_lockImg, false);
    {
      // The inner braces end the transaction before the trace and the pop-up, which report a
      // purchase already committed.
      hf::PrefsTransaction purchase(GamePrefs());  // the gold and the mission, together or not at all
      store->Consume_Total_Gold(mission.price);
      Game_Controller::Instance().unlockMissionNO(missionNO);
      purchase.commit();
    }
    HF_TRACE("mission_bought", {{"mission", missionNO}, {"price", mission.price}});
    show_popup(kBoughtHeading, kBoughtMessage);
  } else {
    show_popup(kPoorHeading, kPoorMessage);
  }
}

// Takes text names, not finished wording; both texts are filled in before the pop-up appears so
// that it does not open with the previous result.
void Mission_SelectionUI::show_popup(const char* heading, const char* message) {
  menu_helpers::show_name(ref_heading.get(), heading);
  menu_helpers::show_name(ref_msg.get(), message);
  menu_helpers::set_active(ref_popUP, true);
}

void Mission_SelectionUI::Disable_POPUP() {
  menu_helpers::button_sound();
  menu_helpers::set_active(ref_popUP, false);
}
