/*
 * Runs the free-coins dialogue: activating the object pays and sets the texts, and a delayed
 * button routine deactivates it, so the next opening pays again.
 */
#include "menus/Video_Screen.h"

#include <spdlog/spdlog.h>

#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "store/Store_Inventroy.h"

void Video_Screen::reflect(hf::Reflect<Video_Screen>& r) {
  r.field("Congrats_Text", &Video_Screen::Congrats_Text)
      .field("Failed_Text", &Video_Screen::Failed_Text)
      .method("ButtonClicked", &Video_Screen::ButtonClicked);
}

// The texts are set before the store is looked up, so they look the same when no store exists.
void Video_Screen::on_enabled() {
  menu_helpers::set_active(Congrats_Text, true);
  menu_helpers::set_active(Failed_Text, false);
  if (Store_Inventroy* store = menu_helpers::store_inventory())
    store->Set_Total_Gold(kFreeCoins);
  else
    spdlog::error("{} (Video_Screen): no store inventory in this scene; the free coins are not paid", object().path());
}

void Video_Screen::ButtonClicked(std::string name) { start_routine(butttonClick(std::move(name))); }

// The name is taken by value because the routine resumes after the wait, when the caller's string
// may be gone.
hf::Routine Video_Screen::butttonClick(std::string name) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (name == "BACK") object().set_active(false);
}
