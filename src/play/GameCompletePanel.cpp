#include "play/GameCompletePanel.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "play/Scene_Controller.h"

namespace {
void show_number(const hf::Ref<hf::ui::Text>& text, int32_t value) {
  if (hf::ui::Text* t = text.get()) t->set_text(std::to_string(value));
}
}  // namespace

void GameCompletePanel::reflect(hf::Reflect<GameCompletePanel>& r) {
  r.field("ref_reward", &GameCompletePanel::ref_reward)
      .field("ref_used_bullets", &GameCompletePanel::ref_used_bullets)
      .field("ref_killed_animals", &GameCompletePanel::ref_killed_animals)
      .method("setValues", &GameCompletePanel::setValues);
}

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
  // raises the level count of the mission just won. It runs whether or not the menu's store
  // inventory is alive: that lives only in the menu scene, never here, and waiting for it
  // made the player win level 5 twice to reach level 6.
  hub.unlockNextLevel();
  const int32_t gold = GamePrefs().get_int(pref_keys::Gold, 0) + score;
  GamePrefs().set_int(pref_keys::Gold, gold);
  payout.commit();
  paid_ = true;
  HF_TRACE("gold_paid", {{"amount", score}, {"gold", gold}});
  engine().set_time_scale(0.0f);
}

void GameCompletePanel::setValues() {
  const Scene_Controller* level = Game_Controller::Instance().ref_Scene_Controller.get();
  if (level == nullptr) return;
  show_number(ref_reward, level->ref_gameplay_score);
  show_number(ref_used_bullets, level->total_bullets_used);
  show_number(ref_killed_animals, level->ref_Total_Enemies);
}
