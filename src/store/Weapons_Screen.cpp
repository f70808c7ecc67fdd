/*
 * Sells or selects a weapon from a list when its button is clicked, and reports the outcome in one
 * shared dialogue. A click starts a routine that plays the sound, waits, checks the row and then
 * asks the store about ownership and gold. Both an owned and a newly bought weapon end in
 * Set_Weapons, which writes the preference and the running game's choice together. The reflect
 * functions tie fields and handlers to string names, so those strings must match the data that
 * uses them.
 */
#include "store/Weapons_Screen.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "platform/prefs/prefs.h"
#include "store/Store_Inventroy.h"

void Weapons_Screen::Weapons_Meta::reflect(hf::Reflect<Weapons_Meta>& r) {
  r.field("Weapon_Name", &Weapons_Meta::Weapon_Name)
      .field("Weapon_Id", &Weapons_Meta::Weapon_Id)
      .field("Weapon_Price", &Weapons_Meta::Weapon_Price)
      .field("EquiptSprite", &Weapons_Meta::EquiptSprite);
}

void Weapons_Screen::reflect(hf::Reflect<Weapons_Screen>& r) {
  r.field("ref_Weapons_Meta", &Weapons_Screen::ref_Weapons_Meta)
      .field("IsPurchaseSuccesDialouge", &Weapons_Screen::IsPurchaseSuccesDialouge)
      .field("DialougeHeadingText", &Weapons_Screen::DialougeHeadingText)
      .field("DialougeDescriptionText", &Weapons_Screen::DialougeDescriptionText)
      .method("ButtonClicked", &Weapons_Screen::ButtonClicked)
      .method("BasicButtonClicked", &Weapons_Screen::BasicButtonClicked)
      .method("Set_Weapons", &Weapons_Screen::Set_Weapons)
      .method("close_dialogue", &Weapons_Screen::close_dialogue);
}

void Weapons_Screen::ButtonClicked(int32_t gunClick) { start_routine(butttonClick(gunClick)); }

hf::Routine Weapons_Screen::butttonClick(int32_t gunClick) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  // Comes before the cast below, which would turn a negative index into a huge one.
  if (!menu_helpers::check_index(*this, "ref_Weapons_Meta", gunClick, ref_Weapons_Meta.size())) co_return;
  // This reference into the list is taken after the only wait, so it is not held across a
  // suspension.
  const Weapons_Meta& weapon = ref_Weapons_Meta[static_cast<size_t>(gunClick)];
  Store_Inventroy* store = menu_helpers::store_inventory();
  if (store == nullptr) {
    spdlog::error("{} (Weapons_Screen): no store inventory; weapon {} cannot be bought", object().path(), gunClick);
    co_return;
  }
  // Telling a player who can pay that the cash is short would be a lie: an affordable weapon
  // is sold, an owned one is simply chosen.
  if (store->Is_Weapons_Already_Purchased(weapon.Weapon_Id)) {
    // Ownership is tested before the price, so choosing an owned weapon costs nothing and works
    // with no gold left.
    Set_Weapons(weapon.Weapon_Id);
    co_return;
  }
  if (!store->isValidPurchase(weapon.Weapon_Price)) {
    show_dialogue(kPoorHeading, kPoorDescription);
    co_return;
  }
  store->sell_weapon(weapon.Weapon_Id, weapon.Weapon_Price);
  Set_Weapons(weapon.Weapon_Id);
  show_dialogue(kBoughtHeading, kBoughtDescription);
}

void Weapons_Screen::show_dialogue(const char* heading, const char* description) {
  // Both texts are replaced before the dialogue shows, since it may still hold the previous
  // result.
  menu_helpers::show_name(DialougeHeadingText.get(), heading);
  menu_helpers::show_name(DialougeDescriptionText.get(), description);
  menu_helpers::set_active(IsPurchaseSuccesDialouge, true);
}

void Weapons_Screen::BasicButtonClicked(int32_t gunClick) { start_routine(BasicButtonClick(gunClick)); }

hf::Routine Weapons_Screen::BasicButtonClick(int32_t) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
}

void Weapons_Screen::Set_Weapons(int32_t id) {
  // For example, id 8 is stored as 8 while active_weapon_no becomes 9.
  GamePrefs().set_int(pref_keys::WeaponsId, id);
  // What the level hands over first, as the store's choice does: the weapon's position + 1.
  Game_Controller::Instance().active_weapon_no = id + 1;
}

void Weapons_Screen::close_dialogue() {
  menu_helpers::button_sound();
  menu_helpers::set_active(IsPurchaseSuccesDialouge, false);
}

// With nothing stored yet this gives 0, the first position.
int32_t Weapons_Screen::Get_Weapons() const { return GamePrefs().get_int(pref_keys::WeaponsId, 0); }
