/*
 * Keeps gold, gems, kits, armour and weapon ownership in the prefs and sells items against the
 * gold. No amount is cached: the getters read the prefs, and the methods that change an amount
 * write it back and call UpdateUI. on_created must come first, because it rebuilds the weapons
 * category from kWeaponTable and on_first_run hands out the starting weapons from that list. A tap
 * enters at ItemClicked, which checks the indexes, charges and credits within one transaction, and
 * sets Constants::isValidPurchase before it asks for the result to be shown.
 */
#include "store/Store_Inventroy.h"

#include <spdlog/spdlog.h>

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/ActionHandler.h"
#include "menus/menu_helpers.h"
#include "platform/prefs/prefs.h"
#include "store/weapon_table.h"

void Store_Inventroy::Inventory_subTypes::reflect(hf::Reflect<Inventory_subTypes>& r) {
  r.field("inventory_Sub_name", &Inventory_subTypes::inventory_Sub_name)
      .field("ref_obj", &Inventory_subTypes::ref_obj)
      .field("equipped_text", &Inventory_subTypes::equipped_text)
      .field("ref_quantityText", &Inventory_subTypes::ref_quantityText)
      .field("ref_priceText", &Inventory_subTypes::ref_priceText)
      .field("price", &Inventory_subTypes::price)
      .field("quantity", &Inventory_subTypes::quantity);
}

void Store_Inventroy::Inventory_Types::reflect(hf::Reflect<Inventory_Types>& r) {
  r.field("inventory_name", &Inventory_Types::inventory_name)
      .field("_PlayerPrefesKey", &Inventory_Types::_PlayerPrefesKey)
      .field("ref_Inventory_Sub_Types", &Inventory_Types::ref_Inventory_Sub_Types);
}

void Store_Inventroy::ref_IAP_Meta::reflect(hf::Reflect<ref_IAP_Meta>& r) {
  r.field("Product_Name", &ref_IAP_Meta::Product_Name)
      .field("Product_Price", &ref_IAP_Meta::Product_Price)
      .field("Product_Quantity", &ref_IAP_Meta::Product_Quantity);
}

void Store_Inventroy::reflect(hf::Reflect<Store_Inventroy>& r) {
  r.field("ref_Armor_Text", &Store_Inventroy::ref_Armor_Text)
      .field("ref_Madikit_Text", &Store_Inventroy::ref_Madikit_Text)
      .field("Parent_Index", &Store_Inventroy::Parent_Index)
      .field("ref_Inventory_Types", &Store_Inventroy::ref_Inventory_Types)
      .field("ref_IAP_Data", &Store_Inventroy::ref_IAP_Data)
      .method("Set_Total_Gold", &Store_Inventroy::Set_Total_Gold)
      .method("Consume_Total_Gold", &Store_Inventroy::Consume_Total_Gold)
      .method("Set_Total_Gems", &Store_Inventroy::Set_Total_Gems)
      .method("Set_Madikit", &Store_Inventroy::Set_Madikit)
      .method("Set_Armor", &Store_Inventroy::Set_Armor)
      .method("Set_WeaponsList", &Store_Inventroy::Set_WeaponsList)
      .method("unlockWeapon", &Store_Inventroy::unlockWeapon)
      .method("UpdateUI", &Store_Inventroy::UpdateUI);
}

namespace {
hf::Prefs& prefs() { return GamePrefs(); }
}  // namespace

void Store_Inventroy::on_created() { fill_weapons(); }

void Store_Inventroy::fill_weapons() {
  if (kWeaponsCategory >= static_cast<int32_t>(ref_Inventory_Types.size())) return;  // on_first_run says so
  auto& items = ref_Inventory_Types[static_cast<size_t>(kWeaponsCategory)].ref_Inventory_Sub_Types;
  // A weapon the levels do not carry must not be sold, and every weapon they carry can be.
  if (items.size() != kWeaponTable.size())
    spdlog::error(
        "{} (Store_Inventroy): the weapons category (ref_Inventory_Types[{}]) has {} items for the {} weapons "
        "of the weapon table; the store sells the table's",
        object().path(), kWeaponsCategory, items.size(), kWeaponTable.size());
  // Matches items to table rows by position. With 10 items for 12 rows, two items without scene
  // references are added; with 14, the last two are dropped. The items that remain keep their text
  // and object references, while name, price and quantity are overwritten.
  items.resize(kWeaponTable.size());
  for (size_t i = 0; i < kWeaponTable.size(); ++i) {
    items[i].inventory_Sub_name = std::string(kWeaponTable[i].store_key);
    items[i].price = kWeaponTable[i].price;
    items[i].quantity = 1;
  }
}

void Store_Inventroy::on_first_run() {
  // The flag reads 0 until this block has run once, so later starts skip the free kit.
  if (prefs().get_int(pref_keys::First_Time, 0) == 0) {
    Set_Madikit(1);
    prefs().set_int(pref_keys::First_Time, 1);
  }
  Game_Controller::Instance().ref_Store_Inventory = hf::Ref<Store_Inventroy>(this);
  UpdateUI();
  // Every start hands out the first eight weapons, under both of their ownership keys.
  const std::vector<Inventory_subTypes>* weapons =
      kWeaponsCategory < static_cast<int32_t>(ref_Inventory_Types.size())
          ? &ref_Inventory_Types[static_cast<size_t>(kWeaponsCategory)].ref_Inventory_Sub_Types
          : nullptr;
  const auto listed = static_cast<int32_t>(weapons != nullptr ? weapons->size() : 0);
  if (listed < kStartingWeapons)
    spdlog::error(
        "{} (Store_Inventroy): the weapons category (ref_Inventory_Types[{}]) lists {} weapons; the {} "
        "starting weapons need that many, so the missing ones have no ownership key",
        object().path(), kWeaponsCategory, listed, kStartingWeapons);
  // The key by index is written for every starting weapon, the key by name only for the listed
  // ones: with 6 listed, weapons 6 and 7 get just the first. Repeating this at each start does no
  // harm, as it writes the same value again.
  for (int32_t c = 0; c < kStartingWeapons; ++c) {
    Set_WeaponsList(c);
    if (c < listed) unlockWeapon((*weapons)[static_cast<size_t>(c)].inventory_Sub_name);
  }
}

// Behind the Set_ methods for gold, gems, kits and armour, which therefore add instead of
// replacing: Set_Total_Gold(50) on a balance of 200 stores 250. Zero and negative amounts leave
// the stored value alone, but the display is refreshed either way.
void Store_Inventroy::add_positive(const char* key, int32_t amount) {
  if (amount > 0) prefs().set_int(key, prefs().get_int(key, 0) + amount);
  UpdateUI();
}

int32_t Store_Inventroy::Get_Total_Gold() const { return prefs().get_int(pref_keys::Gold, 0); }
void Store_Inventroy::Set_Total_Gold(int32_t GoldValue) { add_positive(pref_keys::Gold, GoldValue); }

// Does not compare with the balance: taking 300 from 200 would store -100. The caller must make
// sure first that the gold is there, as ItemClicked does.
void Store_Inventroy::Consume_Total_Gold(int32_t GoldValue) {
  if (GoldValue > 0) prefs().set_int(pref_keys::Gold, Get_Total_Gold() - GoldValue);
  UpdateUI();
}

int32_t Store_Inventroy::Get_Total_Gems() const { return prefs().get_int(pref_keys::Gems, 0); }
void Store_Inventroy::Set_Total_Gems(int32_t GemsValue) { add_positive(pref_keys::Gems, GemsValue); }
int32_t Store_Inventroy::Get_Madikit() const {
  return prefs().get_int(pref_keys::Madikit, pref_keys::MadikitStoreDefault);
}
void Store_Inventroy::Set_Madikit(int32_t value) { add_positive(pref_keys::Madikit, value); }
int32_t Store_Inventroy::Get_Armor() const { return prefs().get_int(pref_keys::Armor, 0); }
void Store_Inventroy::Set_Armor(int32_t value) { add_positive(pref_keys::Armor, value); }

// Has no sign test, unlike add_positive, so a negative quantity lowers the stored count.
void Store_Inventroy::Set_Inventory(const std::string& key, int32_t quantity) {
  prefs().set_int(key, prefs().get_int(key, 0) + quantity);
  UpdateUI();
}

bool Store_Inventroy::isValidPurchase(int32_t price) const { return price <= Get_Total_Gold(); }

// Ownership is stored twice: here under the weapon's index, and by unlockWeapon under its store
// key. Get_Weapon_Status reads the first and weapon_owned the second, so whatever gives out a
// weapon must write both or the two answers differ.
void Store_Inventroy::Set_WeaponsList(int32_t c_Index) { prefs().set_int(pref_keys::WeaponSubItem(c_Index), kOwned); }
int32_t Store_Inventroy::Get_Weapon_Status(int32_t i) const { return prefs().get_int(pref_keys::WeaponSubItem(i), 0); }
bool Store_Inventroy::Is_Weapons_Already_Purchased(int32_t c_Index) const { return Get_Weapon_Status(c_Index) != 0; }
void Store_Inventroy::unlockWeapon(const std::string& unlockedWeaponString) {
  prefs().set_int(unlockedWeaponString, kOwned);
}

void Store_Inventroy::UpdateUI() {
  ActionHandler::Update_UI();
  if (hf::ui::Text* text = ref_Madikit_Text.get()) text->set_text(std::to_string(Get_Madikit()));
}

// Both ownership keys and the charge go into one transaction, so that weapon and payment are
// stored together. Nothing here checks the balance or an earlier purchase; the caller has to.
void Store_Inventroy::sell_weapon(int32_t index, int32_t price) {
  hf::PrefsTransaction purchase(prefs());
  Set_WeaponsList(index);
  Consume_Total_Gold(price);
  if (const Inventory_subTypes* item = weapon_item(index)) unlockWeapon(item->inventory_Sub_name);
  purchase.commit();
}

// Gives null when the category or the index is out of range. The pointer leads into the vector
// itself, so it must not be kept across a change to the list, such as the resize in fill_weapons.
const Store_Inventroy::Inventory_subTypes* Store_Inventroy::weapon_item(int32_t index) const {
  if (!menu_helpers::check_index(*this, "ref_Inventory_Types (the weapons category)", kWeaponsCategory,
                                 ref_Inventory_Types.size()))
    return nullptr;
  const auto& weapons = ref_Inventory_Types[static_cast<size_t>(kWeaponsCategory)].ref_Inventory_Sub_Types;
  if (!menu_helpers::check_index(*this, "the weapons category's items", index, weapons.size())) return nullptr;
  return &weapons[static_cast<size_t>(index)];
}

// An index outside the list counts as not owned. The value must equal kOwned exactly, whereas
// Is_Weapons_Already_Purchased accepts anything but 0.
bool Store_Inventroy::weapon_owned(int32_t index) const {
  const Inventory_subTypes* weapon = weapon_item(index);
  return weapon != nullptr && prefs().get_int(weapon->inventory_Sub_name, 0) == kOwned;
}

// A weapon is sold once, an item of another category as often as the gold lasts. The parameter
// Parent_Index hides the member of the same name throughout this method.
void Store_Inventroy::ItemClicked(int32_t Parent_Index, int32_t Child_Index) {
  if (!menu_helpers::check_index(*this, "ref_Inventory_Types", Parent_Index, ref_Inventory_Types.size())) return;
  const Inventory_Types& category = ref_Inventory_Types[static_cast<size_t>(Parent_Index)];
  if (!menu_helpers::check_index(*this, "ref_Inventory_Sub_Types of category " + category.inventory_name, Child_Index,
                                 category.ref_Inventory_Sub_Types.size()))
    return;
  const Inventory_subTypes& item = category.ref_Inventory_Sub_Types[static_cast<size_t>(Child_Index)];
  const int32_t gold = Get_Total_Gold();
  // Gold equal to the price is enough: 500 buys an item at 500 and leaves 0.
  const bool affordable = gold >= item.price;
  if (Parent_Index == kWeaponsCategory) {
    if (affordable && Get_Weapon_Status(Child_Index) == 0) {
      sell_weapon(Child_Index, item.price);
      Constants::isValidPurchase = true;
      HF_TRACE("item_bought", {{"category", Parent_Index}, {"item", Child_Index}, {"price", item.price}});
      show_result();
    } else if (affordable) {
      // Already owned: nothing to sell and nothing to say.
      return;
    } else {
      Constants::isValidPurchase = false;
      show_result();
    }
    return;
  }
  if (affordable) {
    // Charge and credit are committed as one. With 1000 gold, a price of 300 and a quantity of 5,
    // gold falls to 700 and the count rises by 5. The count belongs to the category's key, so all
    // items of a category add to the same one.
    hf::PrefsTransaction purchase(prefs());
    Consume_Total_Gold(item.price);
    Set_Inventory(category._PlayerPrefesKey, item.quantity);
    purchase.commit();
    Constants::isValidPurchase = true;
    HF_TRACE("item_bought", {{"category", Parent_Index}, {"item", Child_Index}, {"price", item.price}});
  } else {
    Constants::isValidPurchase = false;
  }
  show_result();
}

void Store_Inventroy::show_result() {
  // The cast gives null both when no screen is set and when the component is not a
  // PurchaseResultView. Only the display is skipped then; the purchase was committed before and
  // stands.
  if (auto* view = dynamic_cast<PurchaseResultView*>(Game_Controller::Instance().ref_Store_ScreenUI.component()))
    view->show_purchase_result();
  else
    spdlog::warn("{} (Store_Inventroy): no store screen to show the purchase result", object().path());
}
