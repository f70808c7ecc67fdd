#pragma once
// The player's economy: gold, gems, medical kits, armour and owned weapons. All of it lives in
// the preference store; nothing is cached, so every read goes to the store and every change is
// written at once, then announced (ActionHandler::Update_UI) so the gold counter follows in the
// same frame. It also holds the store's item lists, one generic purchase for them, and the
// free-currency packs the rewarded videos pay out. The weapons it sells are the weapon table's
// (store/weapon_table.h): the scene gives their tiles, the table their names and prices.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

/// Where a purchase's outcome is shown (the store screen's congratulations or not-enough-gold
/// dialogue). The screens sit above the inventory and use it, so the inventory knows the screen
/// only through this, found behind the hub's store-screen reference.
class PurchaseResultView {
 public:
  /// Shows the outcome that Constants::isValidPurchase records.
  virtual void show_purchase_result() = 0;

 protected:
  ~PurchaseResultView() = default;
};

class Store_Inventroy : public hf::Component {
 public:
  /// Category of the weapons; every other category is a consumable.
  static constexpr int32_t kWeaponsCategory = 1;
  /// Weapons every start gives the player: the weapons category holds at least this many.
  static constexpr int32_t kStartingWeapons = 8;
  static constexpr int32_t kOwned = 1;

  struct Inventory_subTypes {
    std::string inventory_Sub_name;  ///< Item name; for a weapon also its ownership key.
    hf::Ref<hf::ui::Button> ref_obj;
    hf::Ref<hf::ui::Text> equipped_text;
    hf::Ref<hf::ui::Text> ref_quantityText;
    hf::Ref<hf::ui::Text> ref_priceText;
    int32_t price = 0;     ///< Gold per purchase. [Limit: >= 0]
    int32_t quantity = 0;  ///< Units a consumable purchase adds.
    static void reflect(hf::Reflect<Inventory_subTypes>& r);
  };
  struct Inventory_Types {
    std::string inventory_name;
    std::string _PlayerPrefesKey;  ///< Where bought quantities of a consumable category add up.
    std::vector<Inventory_subTypes> ref_Inventory_Sub_Types;
    static void reflect(hf::Reflect<Inventory_Types>& r);
  };
  /// A free-currency pack.
  struct ref_IAP_Meta {
    std::string Product_Name;
    int32_t Product_Price = 0;
    int32_t Product_Quantity = 0;  ///< Gold the pack grants.
    static void reflect(hf::Reflect<ref_IAP_Meta>& r);
  };

  hf::Ref<hf::ui::Text> ref_Armor_Text;
  hf::Ref<hf::ui::Text> ref_Madikit_Text;  ///< Medikits owned, rewritten on every refresh.
  int32_t Parent_Index = 0;
  static inline hf::Ref<Store_Inventroy> _instance;
  /// Index = category number. The weapons category's names and prices come from the weapon table.
  std::vector<Inventory_Types> ref_Inventory_Types;
  std::vector<ref_IAP_Meta> ref_IAP_Data;

  int32_t Get_Total_Gold() const;
  /// Adds a positive amount (others leave the balance) and refreshes.
  void Set_Total_Gold(int32_t GoldValue);
  /// Takes a positive amount, with no lower bound (callers check the balance), and refreshes.
  void Consume_Total_Gold(int32_t GoldValue);
  int32_t Get_Total_Gems() const;
  void Set_Total_Gems(int32_t GemsValue);
  int32_t Get_Madikit() const;
  void Set_Madikit(int32_t value);
  int32_t Get_Armor() const;
  void Set_Armor(int32_t value);
  /// Adds `quantity` (any sign) to the preference `key` and refreshes.
  void Set_Inventory(const std::string& key, int32_t quantity);
  /// The price is at most the balance.
  bool isValidPurchase(int32_t price) const;
  void Set_WeaponsList(int32_t c_Index);
  int32_t Get_Weapon_Status(int32_t i) const;
  bool Is_Weapons_Already_Purchased(int32_t c_Index) const;
  void unlockWeapon(const std::string& unlockedWeaponString);
  /// Announces the change and rewrites the medikit count.
  void UpdateUI();
  /// Buys item `Child_Index` of category `Parent_Index` and opens the store's result dialogue.
  void ItemClicked(int32_t Parent_Index, int32_t Child_Index);

  /// Sells weapon `index` for `price`: its two ownership keys (the weapons list and the
  /// weapon's own) and the gold are stored together or not at all. The caller has checked the
  /// price against the balance.
  void sell_weapon(int32_t index, int32_t price);
  /// The weapons category's item `index`, or null (logged) when there is none.
  const Inventory_subTypes* weapon_item(int32_t index) const;
  /// The weapon's ownership key (its item name) holds 1.
  bool weapon_owned(int32_t index) const;

  static void reflect(hf::Reflect<Store_Inventroy>& r);

 protected:
  void on_created() override;
  void on_first_run() override;

 private:
  void fill_weapons();
  void add_positive(const char* key, int32_t amount);
  void show_result();
};
