/*
 * Turns a tap on a pack into gold. ItemClicked asks for a video, the callback passes a success to
 * ItemClick, and the grant coroutine pays through the store inventory after a delay. The pack
 * index travels along unchecked and is tested only when the pack is paid. Rows are matched by
 * index with the inventory's own ref_IAP_Data, which supplies both the amount on the label and the
 * amount paid.
 */
#include "store/InApp_Purchases.h"

#include <spdlog/spdlog.h>

#include "ads/Kivo.h"
#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "platform/android/java_bridge.h"
#include "store/Store_Inventroy.h"

void InApp_Purchases::ref_IAP_Meta::reflect(hf::Reflect<ref_IAP_Meta>& r) {
  r.field("Product_Price", &ref_IAP_Meta::Product_Price).field("Product_Quantity", &ref_IAP_Meta::Product_Quantity);
}

void InApp_Purchases::reflect(hf::Reflect<InApp_Purchases>& r) {
  r.field("ref_IAP_Data", &InApp_Purchases::ref_IAP_Data)
      .field("unavailable_message", &InApp_Purchases::unavailable_message)
      .method("SetDefaultValues", &InApp_Purchases::SetDefaultValues)
      .method("ItemClicked", &InApp_Purchases::ItemClicked)
      .method("ItemClick", &InApp_Purchases::ItemClick);
}

// The panel opens without the message, whatever state it was left in.
void InApp_Purchases::on_enabled() {
  menu_helpers::set_active(unavailable_message, false);
  SetDefaultValues();
}

void InApp_Purchases::SetDefaultValues() {
  const Store_Inventroy* store = menu_helpers::store_inventory();
  const size_t packs = store != nullptr ? store->ref_IAP_Data.size() : 0;
  if (packs < ref_IAP_Data.size())
    spdlog::error(
        "{} (InApp_Purchases): {} pack rows but the store inventory lists {} packs; the extra rows stay blank",
        object().path(), ref_IAP_Data.size(), packs);
  for (size_t i = 0; i < ref_IAP_Data.size(); ++i) {
    const ref_IAP_Meta& row = ref_IAP_Data[i];
    menu_helpers::show_name(row.Product_Price.get(), kRewardText);
    // The test on i also covers a missing store, since packs is then 0. With 5 rows and 3 packs,
    // rows 3 and 4 get the reward text but no quantity.
    if (hf::ui::Text* t = row.Product_Quantity.get(); t != nullptr && i < packs)
      t->set_text(std::to_string(store->ref_IAP_Data[i].Product_Quantity));
  }
}

void InApp_Purchases::ItemClicked(int32_t Product_Id) {
  // The answer comes later, so the callback holds a Ref instead of the bare this and gives up when
  // it no longer resolves.
  hf::Ref<InApp_Purchases> self(this);
  Kivo::Sdk::showVideo([self, Product_Id](Kivo::AdState state) {
    InApp_Purchases* packs = self.get();
    if (packs == nullptr) return;
    // Only a finished video earns the pack; shown, closed and clicked earn nothing. A failed
    // one says so: a tap that does nothing looks like a broken button.
    if (state == Kivo::AdState::ERROR) packs->video_unavailable();
    if (state == Kivo::AdState::SUCC) packs->ItemClick(Product_Id);
  });
}

void InApp_Purchases::video_unavailable() {
  hf::SceneObject* message = unavailable_message.get();
  if (message == nullptr) return;
  // Off a phone there is no advertising SDK at all; on one, the SDK had no video to show.
  const char* why = hf::java_bridge().running_on_android() ? "videoisnotavailable" : "videos_unavailable_here";
  hf::ui::Text* text = message->get_component<hf::ui::Text>();
  if (text == nullptr && !message->transform().children().empty())
    text = message->transform().children().front()->object().get_component<hf::ui::Text>();
  menu_helpers::show_name(text, why);
  message->set_active(true);
  HF_TRACE("video_unavailable", {{"message", why}});
  // Each showing takes a new serial. If a second failure follows 1 s after the first, the first
  // timer wakes at 2.5 s, finds serial 1 against 2 and leaves the message up; the second hides it
  // at 3.5 s.
  start_routine(hide_message(++message_serial_));
}

hf::Routine InApp_Purchases::hide_message(int32_t serial) {
  co_await hf::wait_seconds(kMessageSeconds);
  if (serial == message_serial_) menu_helpers::set_active(unavailable_message, false);
}

void InApp_Purchases::ItemClick(int32_t Product_Id) { start_routine(grant(Product_Id)); }

hf::Routine InApp_Purchases::grant(int32_t product_id) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(kGrantDelay);
  Store_Inventroy* store = menu_helpers::store_inventory();
  if (store == nullptr) {
    spdlog::error("{} (InApp_Purchases): no store inventory; pack {} is not paid", object().path(), product_id);
    co_return;
  }
  // The amount is read now, not at the tap: the pack pays what it is worth when it pays.
  if (!menu_helpers::check_index(*this, "the store inventory's ref_IAP_Data", product_id, store->ref_IAP_Data.size()))
    co_return;
  const int32_t gold = store->ref_IAP_Data[static_cast<size_t>(product_id)].Product_Quantity;
  // Adds to the balance in spite of its name, and ignores an amount of 0 or less.
  store->Set_Total_Gold(gold);
  HF_TRACE("pack_granted", {{"pack", product_id}, {"gold", gold}});
}
