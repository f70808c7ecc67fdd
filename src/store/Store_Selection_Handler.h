#pragma once
// The store's browser, on the store screen's object: a detail view of the chosen weapon or
// medikit with its price and a Buy button. Owned weapons hide the Buy controls; in the play
// flow an owned weapon offers Continue.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class Store_Inventroy;

/// The store screen beside the browser on its object, as the browser sees it: the screen shows
/// the browser and calls it, so the browser knows the screen only through this.
class StoreItemBuyer {
 public:
  /// Buys entry `index` of the category the screen shows.
  virtual void buy_item(int32_t index) = 0;

 protected:
  ~StoreItemBuyer() = default;
};

class Store_Selection_Handler : public hf::Component {
 public:
  /// The name, id and price come from the weapon table when the browser is created.
  struct weapons_Details {
    std::string ref_weapon_name;  ///< Text name of its caption.
    int32_t ref_weapon_id = 0;    ///< Equals the weapon's position in the list.
    int32_t ref_price = 0;        ///< Gold the browser's Buy charges. [Limit: >= 0]
    std::string ref_weapon_sprite;
    hf::Ref<hf::ui::Image> ref_weapon_image;  ///< The weapon's tile.
    /// Under the tile: the price while the weapon is not owned, then "Owned", or "Equipped" for
    /// the one chosen to start the level with. Optional.
    hf::Ref<hf::ui::Text> ref_status;
    hf::ObjectRef ref_price_tag;  ///< Shown beside a price (its coin), hidden once owned. Optional.
    static void reflect(hf::Reflect<weapons_Details>& r);
  };
  struct Medikit_Details {
    std::string ref_medikit_name;  ///< Text name of its caption ("medikit_x3").
    int32_t ref_medikit_id = 0;     ///< The item bought within the shown category.
    int32_t ref_medikit_price = 0;  ///< Shown price.
    std::string ref_medikit_sprite;
    hf::Ref<hf::ui::Image> ref_medikit_image;  ///< The medikit's tile.
    static void reflect(hf::Reflect<Medikit_Details>& r);
  };

  hf::Ref<hf::ui::Text> Object_name;  ///< Shows the item's caption in the player's language.
  hf::Ref<hf::ui::Image> Object_Image;  ///< Sized to its picture.
  hf::ObjectRef Buy_Objects;            ///< Buy button and price.
  hf::Ref<hf::ui::Text> object_price;
  int32_t temp_weapon_no = 0;
  int32_t temp_medikit_no = 0;
  bool isweaponactive = false;                 ///< The browser shows weapons (else medikits).
  hf::Ref<Store_Inventroy> ref_store_Setting;  ///< Source of the weapon items.
  hf::ObjectRef Continue_Btn;
  std::vector<weapons_Details> ref_weapons_Details;  ///< In the weapon table's order.
  std::vector<Medikit_Details> ref_Medikit_Details;
  int32_t previous_medikit = 0;
  int32_t current_medikit = 0;
  hf::ObjectRef ref_buy_Popup;
  hf::ObjectRef ref_fail_buy_Popup;
  hf::ObjectRef ref_comp_buy_Popup;
  /// The chosen weapon's figures under its picture, shown for weapons and hidden for medikits.
  /// Bars and values come in the order of kStatCount: damage, fire rate, magazine, zoom; a bar
  /// is filled by the weapon's share of the best in the weapon table. All optional.
  hf::ObjectRef ref_stats;
  std::vector<hf::Ref<hf::ui::Image>> ref_stat_bars;
  std::vector<hf::Ref<hf::ui::Text>> ref_stat_values;
  static constexpr size_t kStatCount = 4;

  /// "Weapon" or "Medikit": which list the browser shows.
  void Clicks_Handler(std::string Btn_name);
  void Click_weapon(int32_t weapon_no);
  void click_Medikit(int32_t medikitno);
  void Buy_Click();
  /// Closes the weapon purchase pop-up and shows the chosen weapon again (its OK button).
  void Close_Buy_Popup();
  /// Tiles and Continue by ownership.
  void Basic_Store_Settings();
  void click_Weapon_Effect();
  bool weapon_owned(int32_t index) const;

  static void reflect(hf::Reflect<Store_Selection_Handler>& r);

 protected:
  void on_created() override;
  void on_first_run() override;
  void on_enabled() override;

 private:
  StoreItemBuyer* item_buyer() const;
  void colour_weapon(int32_t index, const glm::vec4& colour);
  void colour_medikit(int32_t index, const glm::vec4& colour);
  void show_detail(const std::string& name, const std::string& sprite);
  void show_statuses();
  void show_stats(int32_t weapon_no);
  bool play_flow() const;
};
