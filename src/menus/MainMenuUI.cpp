/*
 * Runs the main menu: each button name leads, after a click sound and a short wait, to a dialogue
 * being shown or a screen change. Showing and hiding the menu also drives the top bar, whose Exit
 * and Back buttons are swapped in matching pairs, and each showing ends the play flow. The top bar
 * reaches the same button path through the TopBarMenu calls.
 */
#include "menus/MainMenuUI.h"

#include "core/Game_Controller.h"
#include "menus/ActionHandler.h"
#include "menus/menu_helpers.h"
#include "menus/Setting_Screen.h"
#include "play/Sound_Controller.h"

namespace {
constexpr int32_t kLevelScreen = 2;
constexpr int32_t kLanguageScreen = 6;

// ChangeButton flips whatever is shown now, so the calls must stay paired: one extra or missing
// call leaves the bar inverted from then on.
void swap_top_bar_buttons() {
  if (TopBarUI* bar = Game_Controller::Instance().ref_TopBarUI.get()) bar->ChangeButton();
}
}  // namespace

void MainMenuUI::reflect(hf::Reflect<MainMenuUI>& r) {
  r.field("SettingDialouge", &MainMenuUI::SettingDialouge)
      .field("ExitDialouge", &MainMenuUI::ExitDialouge)
      .field("Daily_Panel", &MainMenuUI::Daily_Panel)
      .field("enable", &MainMenuUI::enable)
      .field("Video_Dialouge", &MainMenuUI::Video_Dialouge)
      .field("Language_Pannel", &MainMenuUI::Language_Pannel)
      .field("isplaypressed", &MainMenuUI::isplaypressed)
      .method("ButtonClicked", &MainMenuUI::ButtonClicked);
}

void MainMenuUI::on_first_run() {
  Game_Controller& hub = Game_Controller::Instance();
  hub.ref_MainMenuUI = hf::Ref<MainMenuUI>(this);
  menu_helpers::set_active(Video_Dialouge, false);
  menu_helpers::set_active(SettingDialouge, false);
  menu_helpers::set_active(ExitDialouge, false);
  if (Sound_Controller* sound = hub.ref_soundController.get()) sound->Play_backGroundMusic();
}

void MainMenuUI::on_enabled() {
  // The first showing keeps the top bar as the scene set it (Exit shown).
  if (enable) {
    // Undoes the swap made on hiding. Hiding turns Exit into Back and sets enable; the next
    // showing turns Back into Exit and clears it.
    swap_top_bar_buttons();
    enable = false;
  }
  isplaypressed = false;
  menu_helpers::set_active(Language_Pannel, false);
}

void MainMenuUI::on_disabled() {
  swap_top_bar_buttons();
  enable = true;
}

void MainMenuUI::ButtonClicked(std::string name) { start_routine(butttonClick(std::move(name))); }

bool MainMenuUI::close_settings() {
  hf::SceneObject* settings = SettingDialouge.get();
  if (settings == nullptr || !settings->active_in_hierarchy()) return false;
  // Goes through the dialogue's own OK, which plays the click and the slide-out, so the caller
  // must not add a sound.
  if (auto* screen = settings->get_component<Setting_Screen>()) screen->ButtonClicked("OK");
  // Also true while the dialogue is still sliding out, since it stays active until its delayed
  // hide; the back key is used up in that time too.
  return true;
}

hf::Routine MainMenuUI::butttonClick(std::string name) {
  // The top bar and the back key play the click themselves before they hand "Exit" on.
  if (name != "Exit") menu_helpers::button_sound();
  // An Exit from the top bar has already waited once in the bar's own routine, so it opens after
  // two delays; the back key's takes one.
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (name == "Play") {
    ActionHandler::setUIScreen(kLevelScreen);
  } else if (name == "Setting") {
    menu_helpers::set_active(SettingDialouge, true);
  } else if (name == "FreeCoins") {
    menu_helpers::set_active(Video_Dialouge, true);
  } else if (name == "Exit") {
    menu_helpers::set_active(ExitDialouge, true);
  } else if (name == "Daily_Reward") {
    menu_helpers::set_active(Daily_Panel, true);
  } else if (name == "Language") {
    ActionHandler::setUIScreen(kLanguageScreen);
  }
}
