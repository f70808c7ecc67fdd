/*
 * Runs the showroom from the shown position (current_Car), the chosen id (temp_car_no) and the
 * ownership flags in the preferences. A click moves both values, hands the id to the hub and
 * switches between the Play and Buy controls. A purchase compares the gold with the price found by
 * id, then opens the popup with its result. Cancel closes the popup and replays the click, so the
 * controls follow the new ownership. Positions and ids must agree, since clicks index the list by
 * position and purchases by id.
 */
#include "menus/car_selection_Handler.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "platform/prefs/prefs.h"
#include "store/Store_Inventroy.h"

namespace {
constexpr int32_t kFreeCoinsScreen = 4;
constexpr int32_t kOwned = 1;
}  // namespace

void car_selection_Handler::car_Details::reflect(hf::Reflect<car_Details>& r) {
  r.field("ref_car_name", &car_Details::ref_car_name)
      .field("ref_car_id", &car_Details::ref_car_id)
      .field("ref_car_price", &car_Details::ref_car_price)
      .field("ref_car_sprite", &car_Details::ref_car_sprite)
      .field("ref_car_image", &car_Details::ref_car_image)
      .field("model", &car_Details::model);
}

void car_selection_Handler::reflect(hf::Reflect<car_selection_Handler>& r) {
  r.field("car_Name", &car_selection_Handler::car_Name)
      .field("Car_Image", &car_selection_Handler::Car_Image)
      .field("Buy_Car", &car_selection_Handler::Buy_Car)
      .field("car_price", &car_selection_Handler::car_price)
      .field("play_Btn", &car_selection_Handler::play_Btn)
      .field("newlight", &car_selection_Handler::newlight)
      .field("ref_car_Details", &car_selection_Handler::ref_car_Details)
      .field("Buy_Popup", &car_selection_Handler::Buy_Popup)
      .field("buy_success", &car_selection_Handler::buy_success)
      .field("buy_fail", &car_selection_Handler::buy_fail)
      .field("Video_Btn", &car_selection_Handler::Video_Btn)
      .field("Video_Dialouge", &car_selection_Handler::Video_Dialouge)
      .field("loadingScreen", &car_selection_Handler::loadingScreen)
      .method("click_Car", &car_selection_Handler::click_Car)
      .method("buy_Car_Btn", &car_selection_Handler::buy_Car_Btn)
      .method("other_buttons_Clicks", &car_selection_Handler::other_buttons_Clicks);
}

// A missing preference reads as 0, so a vehicle never bought is not owned, and neither is an index
// outside the list. The key is the vehicle's name itself, so renaming a vehicle in the data loses
// its stored ownership.
bool car_selection_Handler::owned(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(ref_car_Details.size())) return false;
  return GamePrefs().get_int(ref_car_Details[static_cast<size_t>(index)].ref_car_name, 0) == kOwned;
}

// An index outside the list is skipped silently, which lets on_first_run ask for vehicle 0 of an
// empty list.
void car_selection_Handler::show_model(int32_t index, bool shown) {
  if (index < 0 || index >= static_cast<int32_t>(ref_car_Details.size())) return;
  menu_helpers::set_active(ref_car_Details[static_cast<size_t>(index)].model, shown);
}

void car_selection_Handler::colour_tile(int32_t index, const glm::vec4& colour) {
  if (index < 0 || index >= static_cast<int32_t>(ref_car_Details.size())) return;
  if (hf::ui::Image* tile = ref_car_Details[static_cast<size_t>(index)].ref_car_image.get()) tile->color = colour;
}

void car_selection_Handler::on_first_run() {
  menu_helpers::set_active(newlight, true);
  // The empty test comes first because front() needs an entry. The flag is written only when it is
  // not already 1.
  if (!ref_car_Details.empty() && !owned(0)) GamePrefs().set_int(ref_car_Details.front().ref_car_name, kOwned);
  show_model(0, true);
  menu_helpers::set_active(Buy_Popup, false);
  menu_helpers::set_active(loadingScreen, false);
  menu_helpers::set_active(Buy_Car, false);
  Car_lock_Settings();
  click_Car_Effect();
}

void car_selection_Handler::Car_lock_Settings() {
  for (int32_t i = 1; i < static_cast<int32_t>(ref_car_Details.size()); ++i)
    colour_tile(i, owned(i) ? menu_helpers::kTileWhite : menu_helpers::kTileBlack);
}

void car_selection_Handler::click_Car_Effect() {
  for (int32_t i = 0; i < static_cast<int32_t>(ref_car_Details.size()); ++i)
    colour_tile(i, owned(i) ? menu_helpers::kTileWhite : menu_helpers::kTileBlack);
  // Grey goes on last so that it wins over the ownership colour. With vehicle 2 shown, 0 owned and
  // 1 and 2 not owned, the tiles end up white, black, grey.
  colour_tile(current_Car, menu_helpers::kTileGrey);
}

void car_selection_Handler::click_Car(int32_t carno) {
  if (!menu_helpers::check_index(*this, "ref_car_Details", carno, ref_car_Details.size())) return;
  menu_helpers::button_sound();
  const car_Details& car = ref_car_Details[static_cast<size_t>(carno)];
  menu_helpers::show_name(car_Name.get(), car.ref_car_name);
  // The old model is hidden before current_Car changes, otherwise it would stay on the turntable
  // beside the new one. Clicking the vehicle already shown hides it and shows it again.
  show_model(current_Car, false);
  previous_Car = current_Car;
  current_Car = carno;
  show_model(current_Car, true);
  if (hf::ui::Text* price = car_price.get()) price->set_text(std::to_string(car.ref_car_price));
  // The id, not the position, is what the hub, the purchase and Cancel use from here on. The entry
  // at position 2 must therefore carry id 2, or Buy would charge for another vehicle than the one
  // shown.
  temp_car_no = car.ref_car_id;
  // The hub takes the vehicle even when it is not owned; only the hidden Play keeps it off the road.
  Game_Controller::Instance().active_Car_no = temp_car_no;
  // One lookup drives both controls in opposite directions, so Play and Buy are not offered
  // together.
  const bool is_owned = owned(carno);
  menu_helpers::set_active(play_Btn, is_owned);
  menu_helpers::set_active(Buy_Car, !is_owned);
  click_Car_Effect();
}

void car_selection_Handler::buy_Car_Btn() {
  menu_helpers::button_sound();
  // The buy step indexes the list by id, so a wrong id in the data is refused here.
  if (!menu_helpers::check_index(*this, "ref_car_Details (by ref_car_id)", temp_car_no, ref_car_Details.size())) return;
  // Hidden only after the id check, so a refused click leaves the turntable as it was. Cancel
  // shows the model again.
  show_model(current_Car, false);
  const car_Details& car = ref_car_Details[static_cast<size_t>(temp_car_no)];
  const int32_t gold = GamePrefs().get_int(pref_keys::Gold, 0);
  Store_Inventroy* store = menu_helpers::store_inventory();
  // Strictly more: a vehicle costing exactly the balance is not sold.
  const bool bought = store != nullptr && gold > car.ref_car_price;
  if (store == nullptr)
    spdlog::error("{} (car_selection_Handler): no store inventory; vehicles cannot be bought", object().path());
  if (bought) {
    hf::PrefsTransaction purchase(GamePrefs());  // the gold and the car, together or not at all
    store->Consume_Total_Gold(car.ref_car_price);
    GamePrefs().set_int(car.ref_car_name, kOwned);
    purchase.commit();
    HF_TRACE("vehicle_bought", {{"vehicle", temp_car_no}, {"price", car.ref_car_price}});
  } else {
    menu_helpers::set_active(Video_Btn, false);
  }
  // Both results are written on every attempt, so one left from an earlier attempt cannot show
  // beside the new one. The popup opens last, with its contents already chosen.
  menu_helpers::set_active(buy_success, bought);
  menu_helpers::set_active(buy_fail, !bought);
  menu_helpers::set_active(Buy_Popup, true);
}

void car_selection_Handler::other_buttons_Clicks(std::string btn_name) {
  menu_helpers::button_sound();
  if (btn_name == "Cancel") {
    show_model(current_Car, true);
    menu_helpers::set_active(Buy_Popup, false);
    menu_helpers::set_active(buy_success, false);
    menu_helpers::set_active(buy_fail, false);
    // Replaying the click reads ownership afresh, so after a purchase the Buy controls give way to
    // Play.
    click_Car(temp_car_no);
    Car_lock_Settings();
  } else if (btn_name == "Store") {
    menu_helpers::show_screen(*this, kFreeCoinsScreen);
  } else if (btn_name == "Video") {
    menu_helpers::set_active(Video_Dialouge, true);
  } else if (btn_name == "Play") {
    // Showing the loading screen starts the mission, so the showroom's model and light are put
    // away first.
    show_model(current_Car, false);
    menu_helpers::request_interstitial();
    menu_helpers::set_active(newlight, false);
    menu_helpers::set_active(loadingScreen, true);
    HF_TRACE("play_pressed", {{"vehicle", Game_Controller::Instance().active_Car_no},
                               {"mission", Game_Controller::Instance().selected_Mission},
                               {"level", Game_Controller::Instance().selected_Level}});
  }
}
