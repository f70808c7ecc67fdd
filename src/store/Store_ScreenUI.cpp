/*
 * Switches between the item categories of the store, passes item clicks to the inventory and shows
 * how a purchase ended. Button handlers start a routine that plays the click sound, waits
 * kButtonActDelay and then acts; continueBtn acts at once. currentpannel ties the parts together:
 * the tabs set it, and an item click uses it as the category to buy from. The dialogue reads
 * Constants::isValidPurchase, so that flag has to be set before popUP_Status runs, and
 * Constants::isDialougeScreen follows the dialogue's open state.
 */
#include "store/Store_ScreenUI.h"

#include <spdlog/spdlog.h>

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "platform/ui/selectable.h"
#include "store/Store_Inventroy.h"
#include "store/Store_Selection_Handler.h"

namespace {
constexpr int32_t kFreeCoinsScreen = 4;
constexpr int32_t kVehicleScreen = 5;
constexpr int32_t kOpeningCategory = 1;  // The weapons.
constexpr int32_t kOtherCategory = 0;

// An index outside the list, an empty reference or a tab without a Selectable is passed over
// silently, so a store with fewer tabs than panels still switches panels.
void set_tab_interactable(const std::vector<hf::ObjectRef>& tabs, int32_t index, bool interactable) {
  if (index < 0 || index >= static_cast<int32_t>(tabs.size())) return;
  hf::SceneObject* tab = tabs[static_cast<size_t>(index)].get();
  if (auto* button = tab != nullptr ? tab->get_component<hf::ui::Selectable>() : nullptr)
    button->set_interactable(interactable);
}
}  // namespace

void Store_ScreenUI::reflect(hf::Reflect<Store_ScreenUI>& r) {
  // The strings are names of their own: renaming a C++ member does not change the name it is
  // registered under. currentpannel and previouspannel are not registered, since on_enabled sets
  // them at every opening.
  r.field("ref_Btns", &Store_ScreenUI::ref_Btns)
      .field("ref_Pannles", &Store_ScreenUI::ref_Pannles)
      .field("Video_Dialouge", &Store_ScreenUI::Video_Dialouge)
      .field("congrats_Dialouge_Btns", &Store_ScreenUI::congrats_Dialouge_Btns)
      .field("not_Enough_Cash_Dialouge_Btns", &Store_ScreenUI::not_Enough_Cash_Dialouge_Btns)
      .field("videoBtn", &Store_ScreenUI::videoBtn)
      .field("IsPurchaseSuccessDialouge", &Store_ScreenUI::IsPurchaseSuccessDialouge)
      .field("Continue_Btn", &Store_ScreenUI::Continue_Btn)
      .field("LoadingScreen", &Store_ScreenUI::LoadingScreen)
      .method("ButtonClicked", &Store_ScreenUI::ButtonClicked)
      .method("SubItemClicked", &Store_ScreenUI::SubItemClicked)
      .method("BasicButtonClicked", &Store_ScreenUI::BasicButtonClicked)
      .method("continueBtn", &Store_ScreenUI::continueBtn)
      .method("popUP_Status", &Store_ScreenUI::popUP_Status);
}

void Store_ScreenUI::show_tab(int32_t index, bool shown) {
  if (index < 0 || index >= static_cast<int32_t>(ref_Pannles.size())) return;
  menu_helpers::set_active(ref_Pannles[static_cast<size_t>(index)], shown);
}

void Store_ScreenUI::on_enabled() {
  menu_helpers::set_active(LoadingScreen, false);
  menu_helpers::set_active(congrats_Dialouge_Btns, false);
  menu_helpers::set_active(not_Enough_Cash_Dialouge_Btns, false);
  // Renewed at every opening, so that the purchase result reaches the store screen through the
  // hub.
  Game_Controller::Instance().ref_Store_ScreenUI = hf::Ref<Store_ScreenUI>(this);
  currentpannel = kOpeningCategory;
  previouspannel = kOtherCategory;
  set_tab_interactable(ref_Btns, kOtherCategory, true);
  // The tab of the shown category is the one that cannot be clicked; butttonClick keeps to the
  // same rule.
  set_tab_interactable(ref_Btns, kOpeningCategory, false);
  show_tab(kOtherCategory, false);
  show_tab(kOpeningCategory, true);
}

void Store_ScreenUI::on_first_run() { menu_helpers::set_active(videoBtn, false); }

void Store_ScreenUI::on_disabled() {
  // Leaving the store by the back key with the result dialogue up would leave the top bar
  // ignoring every button for good: the dialogue goes with the store.
  if (Constants::isDialougeScreen) popUP_Status(false);
}

void Store_ScreenUI::ButtonClicked(int32_t ItemIndex) { start_routine(butttonClick(ItemIndex)); }

hf::Routine Store_ScreenUI::butttonClick(int32_t index) {
  // The sound answers the click at once, while the switch itself waits. Everything after the wait
  // uses the state of that later moment, not that of the click.
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  // The index is checked before either field changes, so a bad one leaves the shown category as it
  // was.
  if (!menu_helpers::check_index(*this, "ref_Pannles", index, ref_Pannles.size())) co_return;
  previouspannel = currentpannel;
  currentpannel = index;
  set_tab_interactable(ref_Btns, previouspannel, true);
  set_tab_interactable(ref_Btns, currentpannel, false);
  // Hiding comes before showing for the case where both indices are equal: going from 1 to 1 hides
  // panel 1 and shows it again, whereas the reverse order would leave it hidden. The two tab calls
  // above depend on their order in the same way.
  show_tab(previouspannel, false);
  show_tab(currentpannel, true);
}

void Store_ScreenUI::SubItemClicked(int32_t Index) { start_routine(SubItemClick(Index)); }

hf::Routine Store_ScreenUI::SubItemClick(int32_t index) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (Store_Inventroy* store = menu_helpers::store_inventory())
    store->ItemClicked(currentpannel, index);
  else
    spdlog::error("{} (Store_ScreenUI): no store inventory; item {} cannot be bought", object().path(), index);
}

void Store_ScreenUI::popUP_Status(bool status) {
  // Both button sets are switched on each call, so nothing of an earlier outcome remains. Closing
  // runs through here too, but the dialogue around the buttons is then hidden.
  if (Constants::isValidPurchase) {
    menu_helpers::set_active(congrats_Dialouge_Btns, true);
    menu_helpers::set_active(not_Enough_Cash_Dialouge_Btns, false);
  } else {
    menu_helpers::set_active(not_Enough_Cash_Dialouge_Btns, true);
    menu_helpers::set_active(videoBtn, false);
    menu_helpers::set_active(congrats_Dialouge_Btns, false);
  }
  menu_helpers::set_active(IsPurchaseSuccessDialouge, status);
  Constants::isDialougeScreen = status;
}

void Store_ScreenUI::BasicButtonClicked(std::string name) { start_routine(BaiscButtonClick(std::move(name))); }

// The name is taken by value because the routine outlives the call that starts it: a reference
// could dangle once the wait is over.
hf::Routine Store_ScreenUI::BaiscButtonClick(std::string name) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (name == "Cancel") {
    popUP_Status(false);
    // With weapons on view, the browser on the same object recolours its tiles from the ownership
    // stored now. Medikits have no ownership to show, so they need no refresh.
    auto* browser = object().get_component<Store_Selection_Handler>();
    if (browser != nullptr && browser->isweaponactive) browser->Basic_Store_Settings();
  } else if (name == "Store") {
    // Closing first clears isDialougeScreen before the screen changes.
    popUP_Status(false);
    menu_helpers::show_screen(*this, kFreeCoinsScreen);
  } else if (name == "Video") {
    menu_helpers::set_active(Video_Dialouge, true);
  }
}

void Store_ScreenUI::continueBtn() {
  menu_helpers::button_sound();
  menu_helpers::show_screen(*this, kVehicleScreen);
}
