/*
 * Lets the player pick a level of the current mission and move on to the store. Showing the row
 * resets the choice to level 1 and reads the mission's unlocked level count from the preferences;
 * a click then replaces the choice in Game_Controller, where it is shared. Both kinds of click run
 * as routines that play a sound, wait briefly and then act.
 */
#include "menus/Level_SelectionUI.h"

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/ActionHandler.h"
#include "menus/Animal_Selection_Handler.h"
#include "menus/MainMenuUI.h"
#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "platform/prefs/prefs.h"

namespace {
// The same screen index as in TopBarUI.cpp; the two copies must change together.
constexpr int32_t kStoreScreen = 3;
}

void Level_SelectionUI::Levels_Meta::reflect(hf::Reflect<Levels_Meta>& r) {
  r.field("ref_level", &Levels_Meta::ref_level).field("ref_lockImg", &Levels_Meta::ref_lockImg);
}

void Level_SelectionUI::Level_Reward_Texts::reflect(hf::Reflect<Level_Reward_Texts>& r) {
  r.field("Name", &Level_Reward_Texts::Name)
      .field("L_Gold_Reward", &Level_Reward_Texts::L_Gold_Reward)
      .field("L_Cash_Reward", &Level_Reward_Texts::L_Cash_Reward)
      .field("L_Reward_Description", &Level_Reward_Texts::L_Reward_Description);
}

void Level_SelectionUI::reflect(hf::Reflect<Level_SelectionUI>& r) {
  r.field("NormalSprite", &Level_SelectionUI::NormalSprite)
      .field("ClickedSprite", &Level_SelectionUI::ClickedSprite)
      .field("LoadingScreen", &Level_SelectionUI::LoadingScreen)
      .field("ref_total_levels", &Level_SelectionUI::ref_total_levels)
      .field("Rewarded_Texts", &Level_SelectionUI::Rewarded_Texts)
      .field("Level_Gold_Reward", &Level_SelectionUI::Level_Gold_Reward)
      .field("Level_Cash_Reward", &Level_SelectionUI::Level_Cash_Reward)
      .field("Level_Reward_Description", &Level_SelectionUI::Level_Reward_Description)
      .method("ButtonClicked", &Level_SelectionUI::ButtonClicked)
      .method("BasicButtonClick", &Level_SelectionUI::BasicButtonClick);
}

void Level_SelectionUI::on_first_run() {
  menu_helpers::set_active(LoadingScreen, false);
  pre_level_Cliked = 1;
  current_level_Cliked = 1;
  Game_Controller& hub = Game_Controller::Instance();
  hub.ref_Level_SelectionUI = hf::Ref<Level_SelectionUI>(this);
  hub.totalLevels = static_cast<int32_t>(ref_total_levels.size());
}

void Level_SelectionUI::on_enabled() {
  Game_Controller& hub = Game_Controller::Instance();
  current_level_Cliked = 1;
  hub.selected_Level = 1;
  // Mission_SelectionUI stores the chosen mission before it asks for the level screen, so the hub
  // already holds the new one here.
  selectedMission = hub.selected_Mission;
  availableLevels = GamePrefs().get_int(pref_keys::MissionLevels(selectedMission), pref_keys::MissionLevelsDefault);
}

void Level_SelectionUI::ButtonClicked(int32_t levelNO) {
  // Level 0 would give index -1 and a level past the list an index at or beyond its size; neither
  // may reach the handler or the hub.
  if (!menu_helpers::check_index(*this, "ref_total_levels (level number - 1)", levelNO - 1, ref_total_levels.size()))
    return;
  // The handler is called at once with a 0-based index, while the hub gets the 1-based number
  // after the delay: a click on level 3 passes 2 here and stores 3 later.
  if (auto* animals = object().get_component<Animal_Selection_Handler>()) animals->Click_Animal(levelNO - 1);
  start_routine(butttonClick(levelNO));
}

hf::Routine Level_SelectionUI::butttonClick(int32_t levelNO) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  LevelClicked = levelNO;
  Game_Controller::Instance().selected_Level = levelNO;
}

void Level_SelectionUI::BasicButtonClick(std::string name) { start_routine(BasicButtonClicked(std::move(name))); }

// Takes the name by value: the routine resumes after its caller has returned, when a reference
// could dangle.
hf::Routine Level_SelectionUI::BasicButtonClicked(std::string name) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  // Other names get the click sound and the wait, then nothing.
  if (name != "Next") co_return;
  // In the play flow the store offers Continue, on to the vehicles.
  if (MainMenuUI* menu = Game_Controller::Instance().ref_MainMenuUI.get()) menu->isplaypressed = true;
  ActionHandler::setUIScreen(kStoreScreen);
}
