#pragma once
// The store, screen 3: one tab and one panel per item category (it always opens on the
// weapons), the purchase-result dialogue (while it is up the top bar ignores its buttons), and
// in the play flow Continue, on to the vehicles.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "store/Store_Inventroy.h"
#include "store/Store_Selection_Handler.h"

class Store_ScreenUI : public hf::Component, public PurchaseResultView, public StoreItemBuyer {
 public:
  std::vector<hf::ObjectRef> ref_Btns;          ///< Category tabs (each carries a Button); index = category.
  std::vector<hf::ObjectRef> ref_Pannles;       ///< Category panels, same indexing.
  hf::ObjectRef Video_Dialouge;                 ///< The free-coins dialogue.
  hf::ObjectRef congrats_Dialouge_Btns;         ///< Buttons of the success variant of the result dialogue.
  hf::ObjectRef not_Enough_Cash_Dialouge_Btns;  ///< Buttons of the not-enough-cash variant.
  hf::ObjectRef videoBtn;                       ///< Free-coins button of the not-enough-cash variant.
  hf::ObjectRef IsPurchaseSuccessDialouge;      ///< The result dialogue.
  int32_t currentpannel = 1;                    ///< Category shown; 1 each time the store opens.
  int32_t previouspannel = 0;
  hf::ObjectRef Continue_Btn;
  hf::ObjectRef LoadingScreen;  ///< Hidden each time the store opens.

  /// Shows category `ItemIndex`.
  void ButtonClicked(int32_t ItemIndex);
  /// Buys item `Index` of the shown category, 0.1 s after the click.
  void SubItemClicked(int32_t Index);
  void buy_item(int32_t index) override { SubItemClicked(index); }
  /// "Cancel", "Store", "Video".
  void BasicButtonClicked(std::string name);
  /// On to screen 5 (the vehicles).
  void continueBtn();
  /// Opens (true) or closes (false) the result dialogue, its buttons picked by the last purchase.
  void popUP_Status(bool status);
  void show_purchase_result() override { popUP_Status(true); }

  static void reflect(hf::Reflect<Store_ScreenUI>& r);

 protected:
  void on_enabled() override;
  void on_first_run() override;
  void on_disabled() override;

 private:
  hf::Routine butttonClick(int32_t index);
  hf::Routine SubItemClick(int32_t index);
  hf::Routine BaiscButtonClick(std::string name);
  void show_tab(int32_t index, bool shown);
};
