/*
 * Lets the player browse weapons and medikits, compare weapon figures and buy the selected item.
 * on_created copies captions and prices from the weapon table, and each opening starts on the
 * weapons with the first one selected. Click_weapon is the centre of the weapon side: it records
 * the selection, fills the detail view and then repaints the tiles, asking the inventory about
 * ownership each time. Weapons are sold here directly through the inventory, while medikits go
 * through the StoreItemBuyer on the same object.
 */
#include "store/Store_Selection_Handler.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/MainMenuUI.h"
#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "platform/prefs/prefs.h"
#include "store/Store_Inventroy.h"
#include "store/weapon_table.h"

namespace {
// A picture whose size is not known yet (not loaded, or missing, which the sprite library
// reports by itself) keeps the frame the scene gave it.
void fit_to_picture(hf::ui::Image& image) {
  if (hf::ui::sprite_size(image.sprite)) image.set_native_size();
}

// How many times a weapon's zoom magnifies: the ratio of the view's half-angle tangents, as a
// scope's power is measured.
float magnification(const WeaponRow& w) {
  // Equal angles give 1. As an illustration, an unzoomed view of 60 degrees and a zoom of 30 give
  // tan 30 / tan 15 = 0.577 / 0.268, about 2.2 times. Raising zoom_fov to at least 1 degree keeps
  // the divisor above zero for a row that holds 0.
  return std::tan(glm::radians(kUnzoomedFov * 0.5f)) / std::tan(glm::radians(std::max(w.zoom_fov, 1.0f) * 0.5f));
}

// A weapon's four figures, the numbers its bars are measured by.
std::array<float, Store_Selection_Handler::kStatCount> stats_of(const WeaponRow& w) {
  // The order is fixed: the bars, the value texts and the formats in show_stats use the same
  // positions, and position 3 is read there as the magnification.
  return {w.damage, w.fire_rate, static_cast<float>(w.magazine), magnification(w)};
}

// The best of each figure in the table: a full bar.
std::array<float, Store_Selection_Handler::kStatCount> best_stats() {
  // Starts at zero, so a figure that is positive for no weapon stays 0; show_stats tests for that
  // before dividing.
  std::array<float, Store_Selection_Handler::kStatCount> best{};
  for (const WeaponRow& w : kWeaponTable) {
    const auto s = stats_of(w);
    // The maximum is taken per figure, so the result may mix weapons: damage 40 with rate 8 and
    // damage 90 with rate 2 give a best of 90 and 8.
    for (size_t i = 0; i < best.size(); ++i) best[i] = std::max(best[i], s[i]);
  }
  return best;
}
}  // namespace

void Store_Selection_Handler::weapons_Details::reflect(hf::Reflect<weapons_Details>& r) {
  // on_created overwrites the name, id and price of each entry, so values set through those three
  // fields do not last. The sprite and the references are kept.
  r.field("ref_weapon_name", &weapons_Details::ref_weapon_name)
      .field("ref_weapon_id", &weapons_Details::ref_weapon_id)
      .field("ref_price", &weapons_Details::ref_price)
      .field("ref_weapon_sprite", &weapons_Details::ref_weapon_sprite)
      .field("ref_weapon_image", &weapons_Details::ref_weapon_image)
      .field("ref_status", &weapons_Details::ref_status)
      .field("ref_price_tag", &weapons_Details::ref_price_tag);
}

void Store_Selection_Handler::Medikit_Details::reflect(hf::Reflect<Medikit_Details>& r) {
  // Unlike the weapons, these entries are not filled from a table here: name, id and price stay as
  // they were set through these fields.
  r.field("ref_medikit_name", &Medikit_Details::ref_medikit_name)
      .field("ref_medikit_id", &Medikit_Details::ref_medikit_id)
      .field("ref_medikit_price", &Medikit_Details::ref_medikit_price)
      .field("ref_medikit_sprite", &Medikit_Details::ref_medikit_sprite)
      .field("ref_medikit_image", &Medikit_Details::ref_medikit_image);
}

void Store_Selection_Handler::reflect(hf::Reflect<Store_Selection_Handler>& r) {
  r.field("Object_name", &Store_Selection_Handler::Object_name)
      .field("Object_Image", &Store_Selection_Handler::Object_Image)
      .field("Buy_Objects", &Store_Selection_Handler::Buy_Objects)
      .field("object_price", &Store_Selection_Handler::object_price)
      .field("ref_store_Setting", &Store_Selection_Handler::ref_store_Setting)
      .field("Continue_Btn", &Store_Selection_Handler::Continue_Btn)
      .field("ref_weapons_Details", &Store_Selection_Handler::ref_weapons_Details)
      .field("ref_Medikit_Details", &Store_Selection_Handler::ref_Medikit_Details)
      .field("ref_buy_Popup", &Store_Selection_Handler::ref_buy_Popup)
      .field("ref_fail_buy_Popup", &Store_Selection_Handler::ref_fail_buy_Popup)
      .field("ref_comp_buy_Popup", &Store_Selection_Handler::ref_comp_buy_Popup)
      .field("ref_stats", &Store_Selection_Handler::ref_stats)
      .field("ref_stat_bars", &Store_Selection_Handler::ref_stat_bars)
      .field("ref_stat_values", &Store_Selection_Handler::ref_stat_values)
      .method("Clicks_Handler", &Store_Selection_Handler::Clicks_Handler)
      .method("Click_weapon", &Store_Selection_Handler::Click_weapon)
      .method("click_Medikit", &Store_Selection_Handler::click_Medikit)
      .method("Buy_Click", &Store_Selection_Handler::Buy_Click)
      .method("Close_Buy_Popup", &Store_Selection_Handler::Close_Buy_Popup)
      .method("Basic_Store_Settings", &Store_Selection_Handler::Basic_Store_Settings);
}

// Without an inventory each weapon counts as not owned, so the browser still works and shows
// prices.
bool Store_Selection_Handler::weapon_owned(int32_t index) const {
  const Store_Inventroy* store = ref_store_Setting.get();
  return store != nullptr && store->weapon_owned(index);
}

bool Store_Selection_Handler::play_flow() const {
  const MainMenuUI* menu = Game_Controller::Instance().ref_MainMenuUI.get();
  return menu != nullptr && menu->isplaypressed;
}

// Callers may pass any index: one outside the list, or a tile without an image, is ignored.
void Store_Selection_Handler::colour_weapon(int32_t index, const glm::vec4& colour) {
  if (index < 0 || index >= static_cast<int32_t>(ref_weapons_Details.size())) return;
  if (hf::ui::Image* tile = ref_weapons_Details[static_cast<size_t>(index)].ref_weapon_image.get())
    tile->color = colour;
}

void Store_Selection_Handler::colour_medikit(int32_t index, const glm::vec4& colour) {
  if (index < 0 || index >= static_cast<int32_t>(ref_Medikit_Details.size())) return;
  if (hf::ui::Image* tile = ref_Medikit_Details[static_cast<size_t>(index)].ref_medikit_image.get())
    tile->color = colour;
}

void Store_Selection_Handler::show_detail(const std::string& name, const std::string& sprite) {
  menu_helpers::show_name(Object_name.get(), name);
  if (hf::ui::Image* image = Object_Image.get()) {
    // The sprite has to be set first, because fit_to_picture measures the one the image holds at
    // that moment.
    image->set_sprite(sprite);
    fit_to_picture(*image);
  }
}

void Store_Selection_Handler::on_created() {
  if (ref_weapons_Details.size() != kWeaponTable.size())
    spdlog::error("{} (Store_Selection_Handler): {} weapon tiles for the {} weapons of the weapon table", object().path(),
                  ref_weapons_Details.size(), kWeaponTable.size());
  // Surplus tiles are dropped, and missing ones become entries with empty references, which the
  // painting code skips. From here on an index that is valid for the list is valid for the table
  // too.
  ref_weapons_Details.resize(kWeaponTable.size());
  for (size_t i = 0; i < kWeaponTable.size(); ++i) {
    weapons_Details& weapon = ref_weapons_Details[i];
    weapon.ref_weapon_name = std::string(kWeaponTable[i].caption);
    // The id is the position, so temp_weapon_no, which is copied from it, can be used directly as
    // an index by Buy_Click and Close_Buy_Popup.
    weapon.ref_weapon_id = static_cast<int32_t>(i);
    weapon.ref_price = kWeaponTable[i].price;
  }
}

void Store_Selection_Handler::on_first_run() {
  menu_helpers::set_active(ref_buy_Popup, false);
  menu_helpers::set_active(ref_fail_buy_Popup, false);
  menu_helpers::set_active(ref_comp_buy_Popup, false);
}

void Store_Selection_Handler::on_enabled() {
  // Reset before Clicks_Handler, which runs Basic_Store_Settings on this value before
  // Click_weapon(0) assigns it again. That click also sets the hub's active_weapon_no to 1, so
  // each opening selects the first weapon anew.
  temp_weapon_no = 0;
  Clicks_Handler("Weapon");
  click_Weapon_Effect();
}

// Paints ownership first and the selection over it: white for owned, black for not owned, then
// grey for the selected tile. Reversed, the loop would wipe out the grey.
void Store_Selection_Handler::click_Weapon_Effect() {
  for (int32_t i = 0; i < static_cast<int32_t>(ref_weapons_Details.size()); ++i)
    colour_weapon(i, weapon_owned(i) ? menu_helpers::kTileWhite : menu_helpers::kTileBlack);
  colour_weapon(temp_weapon_no, menu_helpers::kTileGrey);
  show_statuses();
}

void Store_Selection_Handler::show_statuses() {
  // The level starts with the chosen weapon when it is owned (player_kit_hooks::first_weapon).
  const int32_t chosen = Game_Controller::Instance().active_weapon_no - 1;
  for (int32_t i = 0; i < static_cast<int32_t>(ref_weapons_Details.size()); ++i) {
    const weapons_Details& w = ref_weapons_Details[static_cast<size_t>(i)];
    const bool owned = weapon_owned(i);
    // Set before the check for the status text, so a tile that has a price tag but no text still
    // hides its tag once owned.
    menu_helpers::set_active(w.ref_price_tag, !owned);
    hf::ui::Text* status = w.ref_status.get();
    if (status == nullptr) continue;
    if (owned)
      menu_helpers::show_name(status, i == chosen ? "equipped" : "owned");
    else
      status->set_text(std::to_string(w.ref_price));
  }
}

void Store_Selection_Handler::show_stats(int32_t weapon_no) {
  const WeaponRow* row = weapon_at(weapon_no);
  // For a number the table does not know, the bars and values keep what they showed before.
  if (row == nullptr) return;
  const auto stats = stats_of(*row);
  // Worked out on the first call and kept for the rest of the run, which holds as long as the
  // weapon table does not change while the program runs.
  static const auto best = best_stats();
  // Either list may be shorter than kStatCount or hold empty references. A weapon with damage 30
  // against a best of 120 fills its bar to 0.25, and the best weapon fills it to 1. A best of 0
  // gives an empty bar instead of a division by zero.
  for (size_t i = 0; i < kStatCount && i < ref_stat_bars.size(); ++i)
    if (hf::ui::Image* bar = ref_stat_bars[i].get()) bar->set_fill_amount(best[i] > 0.0f ? stats[i] / best[i] : 0.0f);
  // Damage is rounded to a whole number, the rate drops trailing zeros (7.5 stays 7.5, 10.0
  // becomes 10) and the magnification keeps one decimal, so 2.15 times is not shown as a long
  // fraction.
  const std::string figures[kStatCount] = {fmt::format("{:.0f}", row->damage), fmt::format("{:g}", row->fire_rate),
                                           std::to_string(row->magazine), fmt::format("{:.1f}", stats[3])};
  // Goes by the same positions as the figures. An empty entry means the bare number is shown; the
  // others name a text that takes the number as its argument.
  const char* formats[kStatCount] = {"", "stat_per_second", "", "stat_magnification"};
  for (size_t i = 0; i < kStatCount && i < ref_stat_values.size(); ++i) {
    hf::ui::Text* value = ref_stat_values[i].get();
    if (value == nullptr) continue;
    if (*formats[i] != '\0')
      menu_helpers::show_name(value, formats[i], figures[i]);
    else
      value->set_text(figures[i]);
  }
}

// Switches the browser between its two lists and selects the first entry of the new one. A name
// other than the two below changes nothing.
void Store_Selection_Handler::Clicks_Handler(std::string Btn_name) {
  if (Btn_name == "Weapon") {
    isweaponactive = true;
    Basic_Store_Settings();
    menu_helpers::set_active(Continue_Btn, true);
    // Comes after Continue is switched on, because the click decides its final state from
    // ownership and the play flow.
    Click_weapon(0);
    if (hf::ui::Image* image = Object_Image.get()) fit_to_picture(*image);
    menu_helpers::set_active(Buy_Objects, false);
    menu_helpers::set_active(ref_stats, true);
  } else if (Btn_name == "Medikit") {
    // Also steers later steps: Buy_Click takes the medikit path while this is false, and the store
    // screen's Cancel skips the weapon repaint.
    isweaponactive = false;
    menu_helpers::set_active(ref_stats, false);
    click_Medikit(0);
    // Medikits can be bought again and again, so the Buy controls appear without an ownership
    // check.
    menu_helpers::set_active(Buy_Objects, true);
    menu_helpers::set_active(Continue_Btn, false);
  }
}

void Store_Selection_Handler::Click_weapon(int32_t weapon_no) {
  // Tested before anything else, so a bad index makes no sound and leaves the selection alone.
  if (!menu_helpers::check_index(*this, "ref_weapons_Details", weapon_no, ref_weapons_Details.size())) return;
  menu_helpers::button_sound();
  const weapons_Details& weapon = ref_weapons_Details[static_cast<size_t>(weapon_no)];
  // Set for weapons not owned as well, and stored counting from 1: a click on tile 2 stores 3.
  Game_Controller::Instance().active_weapon_no = weapon_no + 1;
  show_detail(weapon.ref_weapon_name, weapon.ref_weapon_sprite);
  show_stats(weapon_no);
  temp_weapon_no = weapon.ref_weapon_id;
  if (weapon_owned(weapon_no)) {
    colour_weapon(weapon_no, menu_helpers::kTileWhite);
    // An owned weapon has nothing to buy, and Continue is offered only when the menu was entered
    // through play.
    menu_helpers::set_active(Continue_Btn, play_flow());
    menu_helpers::set_active(Buy_Objects, false);
  } else {
    menu_helpers::set_active(Continue_Btn, false);
    colour_weapon(weapon_no, menu_helpers::kTileBlack);
    const Store_Inventroy* store = ref_store_Setting.get();
    const auto* item = store != nullptr ? store->weapon_item(weapon_no) : nullptr;
    // The price shown is the inventory item's, while Buy_Click charges ref_price from the
    // browser's own list. Both are filled from the weapon table; a change to one source has to
    // reach the other, or the player pays a different price from the one displayed.
    if (hf::ui::Text* price = object_price.get(); price != nullptr && item != nullptr)
      price->set_text(std::to_string(item->price));
    menu_helpers::set_active(Buy_Objects, true);
  }
  // Has to come last: it reads temp_weapon_no for the grey tile and active_weapon_no for the
  // "equipped" text, both set above.
  click_Weapon_Effect();
}

void Store_Selection_Handler::click_Medikit(int32_t medikitno) {
  if (!menu_helpers::check_index(*this, "ref_Medikit_Details", medikitno, ref_Medikit_Details.size())) return;
  menu_helpers::button_sound();
  const Medikit_Details& kit = ref_Medikit_Details[static_cast<size_t>(medikitno)];
  show_detail(kit.ref_medikit_name, kit.ref_medikit_sprite);
  // The id says what is bought, while the position in the list says which tile to colour; the two
  // may differ.
  temp_medikit_no = kit.ref_medikit_id;
  if (hf::ui::Text* price = object_price.get()) price->set_text(std::to_string(kit.ref_medikit_price));
  // White goes on before grey. Moving from kit 0 to kit 2 whitens 0 and greys 2; clicking kit 2
  // again whitens and then greys the same tile, so it ends up selected.
  previous_medikit = current_medikit;
  colour_medikit(previous_medikit, menu_helpers::kTileWhite);
  current_medikit = medikitno;
  colour_medikit(current_medikit, menu_helpers::kTileGrey);
}

// Finds the buyer by looking through the components of this object for the interface, so the
// browser needs no reference to the screen's class. The first match is used, and null means there
// is none.
StoreItemBuyer* Store_Selection_Handler::item_buyer() const {
  for (const auto& component : object().components())
    if (auto* buyer = dynamic_cast<StoreItemBuyer*>(component.get())) return buyer;
  return nullptr;
}

// Buys the selected entry. A medikit is handed to the store screen, which buys it after its own
// delay and reports in its own dialogue; a weapon is paid for at once and reported in the pop-ups
// here.
void Store_Selection_Handler::Buy_Click() {
  menu_helpers::button_sound();
  if (!isweaponactive) {
    // The medikits are bought from the category the store screen shows, like its own tiles.
    if (StoreItemBuyer* screen = item_buyer())
      screen->buy_item(temp_medikit_no);
    else
      spdlog::error("{} (Store_Selection_Handler): no Store_ScreenUI on this object to buy the medikit",
                    object().path());
    return;
  }
  if (!menu_helpers::check_index(*this, "ref_weapons_Details (by ref_weapon_id)", temp_weapon_no,
                                 ref_weapons_Details.size()))
    return;
  Store_Inventroy* store = ref_store_Setting.get();
  if (store == nullptr) {
    spdlog::error("{} (Store_Selection_Handler): no ref_store_Setting; the weapon cannot be bought", object().path());
    return;
  }
  const int32_t price = ref_weapons_Details[static_cast<size_t>(temp_weapon_no)].ref_price;
  // A balance equal to the price is enough: 500 gold buys a weapon for 500 and leaves 0. The test
  // has to stay ahead of sell_weapon, which relies on its caller for it.
  const bool bought = store->Get_Total_Gold() >= price;
  if (bought) {
    store->sell_weapon(temp_weapon_no, price);
    HF_TRACE("weapon_bought", {{"weapon", temp_weapon_no}, {"price", price}});
  }
  // The outer pop-up opens for both outcomes, and exactly one of the two inner ones is switched on
  // with it.
  menu_helpers::set_active(ref_buy_Popup, true);
  menu_helpers::set_active(ref_comp_buy_Popup, bought);
  menu_helpers::set_active(ref_fail_buy_Popup, !bought);
}

void Store_Selection_Handler::Close_Buy_Popup() {
  menu_helpers::set_active(ref_buy_Popup, false);
  menu_helpers::set_active(ref_comp_buy_Popup, false);
  menu_helpers::set_active(ref_fail_buy_Popup, false);
  // Selecting the weapon again reads its ownership afresh: after a purchase the Buy controls
  // disappear and the status changes from price to "equipped", while after a failed one the price
  // and Buy return.
  Click_weapon(temp_weapon_no);
}

// Repaints from the ownership stored now and leaves the selection as it is, so it can be called at
// any time after on_created, as the store screen does on Cancel.
void Store_Selection_Handler::Basic_Store_Settings() {
  for (int32_t i = 0; i < static_cast<int32_t>(ref_weapons_Details.size()); ++i) {
    const bool owned = weapon_owned(i);
    colour_weapon(i, owned ? menu_helpers::kTileWhite : menu_helpers::kTileBlack);
    menu_helpers::set_active(Continue_Btn, owned);
  }
  if (weapon_owned(temp_weapon_no)) {
    menu_helpers::set_active(Buy_Objects, false);
    menu_helpers::set_active(Continue_Btn, true);
  }
  click_Weapon_Effect();
  // Both indices start at 0, and the order settles that case: tile 0 is whitened first and ends up
  // grey, as the selected one.
  colour_medikit(previous_medikit, menu_helpers::kTileWhite);
  colour_medikit(current_medikit, menu_helpers::kTileGrey);
}
