#include "play/GameCompletePanel.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/Pref_Keys.h"
#include "platform/prefs/prefs.h"
#include "play/Scene_Controller.h"

namespace {
void show_number(const hf::Ref<hf::ui::Text>& text, int32_t value) {
  if (hf::ui::Text* t = text.get()) t->set_text(std::to_string(value));
}

// The store inventory is declared to the hub only by name; its liveness is read through the
// common component handle.
bool store_inventory_alive(const Game_Controller& hub) {
  return hf::Ref<hf::Component>::from_raw(hub.ref_Store_Inventory.raw_handle()).alive();
}
}  // namespace

void GameCompletePanel::reflect(hf::Reflect<GameCompletePanel>& r) {
  r.field("ref_reward", &GameCompletePanel::ref_reward)
      .field("ref_used_bullets", &GameCompletePanel::ref_used_bullets)
      .field("ref_killed_animals", &GameCompletePanel::ref_killed_animals)
      .method("setValues", &GameCompletePanel::setValues);
}
HF_REGISTER_COMPONENT(GameCompletePanel);

void GameCompletePanel::on_enabled() {
  setValues();
  // The first showing's unlock waits for the pay-out below, a frame later, so that the level
  // is never recorded won without its gold (or paid without being won).
  if (paid_) Game_Controller::Instance().unlockNextLevel();
}

void GameCompletePanel::on_first_run() {
  Game_Controller& hub = Game_Controller::Instance();
  const Scene_Controller* level = hub.ref_Scene_Controller.get();
  const int32_t score = level ? level->ref_gameplay_score : 0;
  if (level == nullptr) spdlog::warn("{} (GameCompletePanel): no level controller; no score to pay", object().path());
  hf::PrefsTransaction payout(GamePrefs());
  hub.unlockNextLevel();
  // At level 5 of the newest mission the first call opened the next mission; this one then
  // raises the level count of the mission just won.
  if (store_inventory_alive(hub)) hub.unlockNextLevel();
  const int32_t gold = GamePrefs().get_int(Pref_Keys::Gold, 0) + score;
  GamePrefs().set_int(Pref_Keys::Gold, gold);
  payout.commit();
  paid_ = true;
  hf::trace("gold_paid", {{"amount", score}, {"gold", gold}});
  engine().set_time_scale(0.0f);
}

void GameCompletePanel::setValues() {
  const Scene_Controller* level = Game_Controller::Instance().ref_Scene_Controller.get();
  if (level == nullptr) return;
  show_number(ref_reward, level->ref_gameplay_score);
  show_number(ref_used_bullets, level->total_bullets_used);
  show_number(ref_killed_animals, level->ref_Total_Enemies);
}
