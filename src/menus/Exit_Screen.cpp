/*
 * Turns button presses of the exit dialogue into delayed actions: each public click method starts
 * a routine that plays the sound, waits briefly and then acts. Closing takes two steps, a reverse
 * animation followed by a timed call that deactivates the object. Enabling the object again
 * reloads the featured pictures.
 */
#include "menus/Exit_Screen.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "menus/application_quit.h"
#include "menus/menu_helpers.h"
#include "platform/net/open_url.h"
#include "play/Dialouge_Anims.h"

void Exit_Screen::Ref_HotGames_Meta::reflect(hf::Reflect<Ref_HotGames_Meta>& r) {
  r.field("item_Name", &Ref_HotGames_Meta::item_Name)
      .field("iD", &Ref_HotGames_Meta::iD)
      .field("game_Sprite", &Ref_HotGames_Meta::game_Sprite)
      .field("game_Image", &Ref_HotGames_Meta::game_Image)
      .field("game_Link", &Ref_HotGames_Meta::game_Link);
}

void Exit_Screen::reflect(hf::Reflect<Exit_Screen>& r) {
  r.field("ref_Hot_Games", &Exit_Screen::ref_Hot_Games)
      .method("BaiscButton", &Exit_Screen::BaiscButton)
      .method("ButtonClicked", &Exit_Screen::ButtonClicked)
      .method("Deactive_Exit_Dialouge", &Exit_Screen::Deactive_Exit_Dialouge)
      .method("Set_Images", &Exit_Screen::Set_Images);
}

void Exit_Screen::Set_Images() {
  for (const Ref_HotGames_Meta& game : ref_Hot_Games)
    if (hf::ui::Image* image = game.game_Image.get()) image->set_sprite(game.game_Sprite);
}

// The name is moved into the routine's by-value parameter, so it survives the wait.
void Exit_Screen::BaiscButton(std::string name) { start_routine(basicbutttonClick(std::move(name))); }

hf::Routine Exit_Screen::basicbutttonClick(std::string name) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (name == "YES") {
    application_quit::quit();
  } else if (name == "NO") {
    if (Dialouge_Anims* dialog = Game_Controller::Instance().ref_Dialouge_Anim.get()) dialog->play_reverse_Anim();
    // Scheduled even when no dialogue animation is registered, so "NO" still closes the screen.
    // The string must match the name registered in reflect.
    invoke("Deactive_Exit_Dialouge", menu_helpers::kDialogHideDelay);
  }
}

void Exit_Screen::ButtonClicked(int32_t Id) { start_routine(butttonClick(Id)); }

hf::Routine Exit_Screen::butttonClick(int32_t id) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  // Checked before the list is indexed. The reference taken next is used without another wait, so
  // the list has no chance to change between suspensions.
  if (!menu_helpers::check_index(*this, "ref_Hot_Games", id, ref_Hot_Games.size())) co_return;
  const std::string& link = ref_Hot_Games[static_cast<size_t>(id)].game_Link;
  if (!hf::open_url(link))
    spdlog::warn("{} (Exit_Screen): the page of featured game {} could not be opened", object().path(), id);
}

void Exit_Screen::Deactive_Exit_Dialouge() { object().set_active(false); }
