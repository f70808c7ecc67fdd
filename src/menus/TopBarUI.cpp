/*
 * Keeps the bar's gold counter and buttons current and turns its clicks and the device back key
 * into navigation. While enabled it listens to the UI update signal and rewrites the gold from the
 * preferences. Clicks run as delayed routines, whereas the back key is polled each frame; both end
 * in the main menu, reached through TopBarMenu, or in UIScreens.
 */
#include "menus/TopBarUI.h"

#include <spdlog/spdlog.h>

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/menu_helpers.h"
#include "menus/UIScreens.h"
#include "menus/menu_managers.h"
#include "platform/kits/ads/crosspromo_settings.h"
#include "platform/net/open_url.h"
#include "platform/prefs/prefs.h"
#include "play/back_key.h"

namespace {
constexpr int32_t kStoreScreen = 3;
constexpr int32_t kFreeCoinsScreen = 4;

// Casts sideways from the component to its TopBarMenu base, which works because MainMenuUI derives
// from both. A null component gives null, so callers test the result.
TopBarMenu* main_menu() { return dynamic_cast<TopBarMenu*>(Game_Controller::Instance().ref_MainMenuUI.component()); }
}  // namespace

void TopBarUI::reflect(hf::Reflect<TopBarUI>& r) {
  r.field("BackButton", &TopBarUI::BackButton)
      .field("ExitButton", &TopBarUI::ExitButton)
      .field("Gold_text", &TopBarUI::Gold_text)
      .field("Gems_Text", &TopBarUI::Gems_Text)
      .field("more_games_buttons", &TopBarUI::more_games_buttons)
      .method("UpdateTopbar", &TopBarUI::UpdateTopbar)
      .method("ButtonClicked", &TopBarUI::ButtonClicked)
      .method("ChangeButton", &TopBarUI::ChangeButton);
}

void TopBarUI::on_first_run() {
  Game_Controller::Instance().ref_TopBarUI = hf::Ref<TopBarUI>(this);
  UpdateTopbar();
  const bool promoting = hf::crosspromo_settings().enabled();
  for (const hf::ObjectRef& button : more_games_buttons) menu_helpers::set_active(button, promoting);
}

void TopBarUI::on_enabled() {
  // Zero means not connected. The test keeps a repeated enable from connecting twice and losing
  // the first id, which could then not be disconnected.
  if (subscription_ != 0) return;
  hf::Ref<TopBarUI> self(this);
  subscription_ = ActionHandler::ref_UpdateUI.connect([self] {
    if (TopBarUI* bar = self.get()) bar->UpdateTopbar();
  });
}

void TopBarUI::on_disabled() {
  ActionHandler::ref_UpdateUI.disconnect(subscription_);
  subscription_ = 0;
}

void TopBarUI::UpdateTopbar() {
  // Gold that was never stored shows as 0.
  if (hf::ui::Text* text = Gold_text.get()) text->set_text(std::to_string(GamePrefs().get_int(pref_keys::Gold, 0)));
}

void TopBarUI::ButtonClicked(std::string name) {
  // Tested before the routine starts, so a blocked click makes no sound either.
  if (Constants::isDialougeScreen) return;
  start_routine(butttonClick(std::move(name)));
}

hf::Routine TopBarUI::butttonClick(std::string name) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (name == "Back") {
    if (UIScreens* screens = menu_helpers::ui_screens()) screens->BackPressed();
  } else if (name == "Store") {
    // The store entered from here is browsing, not the play flow: its Continue stays hidden.
    if (TopBarMenu* menu = main_menu()) menu->leave_play_flow();
    menu_helpers::show_screen(*this, kStoreScreen);
  } else if (name == "IAP") {
    menu_helpers::show_screen(*this, kFreeCoinsScreen);
  } else if (name == "Exit") {
    if (TopBarMenu* menu = main_menu()) menu->ask_to_exit();
  } else if (name == "MoreApps") {
    if (!hf::open_url(kMoreAppsLink))
      spdlog::warn("{} (TopBarUI): the store page could not be opened", object().path());
  }
}

void TopBarUI::ChangeButton() {
  hf::SceneObject* exit = ExitButton.get();
  // Exit alone decides the swap and Back gets the opposite state, so after a call the two differ
  // even if both were shown before.
  const bool exit_shown = exit != nullptr && exit->active_self();
  menu_helpers::set_active(ExitButton, !exit_shown);
  menu_helpers::set_active(BackButton, exit_shown);
}

void TopBarUI::on_frame() {
  // A phone's back press lasts several frames; acting on every frame it is held would walk
  // back through several screens at once, so only the press itself counts.
  const bool held = back_key::held();
  // Acts on the change from up to down: for held values false, true, true, false it fires once, on
  // the second frame.
  if (held && !back_key_was_held_) back_key();
  // Must follow the test above; stored earlier, it would equal held and no press would be seen.
  back_key_was_held_ = held;
}

void TopBarUI::back_key() {
  // With the settings open the key closes them, as their OK does, rather than opening the exit
  // dialog on top.
  if (TopBarMenu* menu = main_menu(); menu != nullptr && menu->close_settings()) return;
  // Comes after the settings check because closing the settings plays its own click.
  menu_helpers::button_sound();
  const hf::SceneObject* exit = ExitButton.get();
  // A visible Exit button stands for being on the main menu; if it is hidden or missing, the key
  // goes back one screen.
  if (exit != nullptr && exit->active_self()) {
    if (TopBarMenu* menu = main_menu()) menu->ask_to_exit();
  } else if (UIScreens* screens = menu_helpers::ui_screens()) {
    screens->BackPressed();
  }
}
