#pragma once
// A weapon list with its own result dialogue: the vehicle screen's row of weapons, the last
// choice before a level. A weapon is bought here when the gold covers its price (the store's
// tabs and browser are the main ways to buy); otherwise the dialogue says the cash is short.
// An owned weapon is chosen: the level starts with it, as with one picked in the store.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class Weapons_Screen : public hf::Component {
 public:
  struct Weapons_Meta {
    std::string Weapon_Name;
    int32_t Weapon_Id = 0;     ///< Position of the weapon in the store's weapons category.
    int32_t Weapon_Price = 0;  ///< Gold. [Limit: >= 0]
    std::string EquiptSprite;
    static void reflect(hf::Reflect<Weapons_Meta>& r);
  };

  // The dialogue's texts, by text name: they show in the player's language.
  static constexpr const char* kPoorHeading = "not_enough_coins";
  static constexpr const char* kPoorDescription = "not_enough_coins_to_buy";
  static constexpr const char* kBoughtHeading = "congratsh";
  static constexpr const char* kBoughtDescription = "weapon_bought";

  std::vector<Weapons_Meta> ref_Weapons_Meta;
  hf::ObjectRef IsPurchaseSuccesDialouge;
  hf::Ref<hf::ui::Text> DialougeHeadingText;
  hf::Ref<hf::ui::Text> DialougeDescriptionText;

  /// Weapon `gunClick` of the list: bought when affordable and not owned, chosen when owned.
  void ButtonClicked(int32_t gunClick);
  /// The click and its wait, nothing more.
  void BasicButtonClicked(int32_t gunClick);
  /// Stores "WeaponsId".
  void Set_Weapons(int32_t id);
  /// The dialogue's OK: the click, then the dialogue hides.
  void close_dialogue();
  int32_t Get_Weapons() const;

  static void reflect(hf::Reflect<Weapons_Screen>& r);

 private:
  hf::Routine butttonClick(int32_t gunClick);
  hf::Routine BasicButtonClick(int32_t gunClick);
  void show_dialogue(const char* heading, const char* description);
};
