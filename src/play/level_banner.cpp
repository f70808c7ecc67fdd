/*
 * Shows one box with two messages, the goal and the win. Each frame tries to state the goal until
 * the level's data is available; the start of play then schedules the hiding, and winning cancels
 * that and takes over the same text. The state kept beside the box tells which message is up, so
 * the timer starts only for the goal.
 */
#include "play/level_banner.h"

#include <array>
#include <string>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "localisation/Text_Handler.h"
#include "play/Scene_Controller.h"

namespace {
// The level controller's enemy templates in their order (bear first); the animals' text keys
// and pictures are named after them.
constexpr std::array<std::string_view, 11> kAnimals = {"bear", "lion",     "elephant", "wolf",  "rhino", "stag",
                                                       "bull", "kingkong", "giraffe",  "zebra", "dino"};
}  // namespace

void LevelBanner::reflect(hf::Reflect<LevelBanner>& r) {
  r.field("ref_box", &LevelBanner::ref_box)
      .field("ref_text", &LevelBanner::ref_text)
      .field("ref_icon", &LevelBanner::ref_icon)
      .field("goal_seconds", &LevelBanner::goal_seconds)
      .method("show_goal", &LevelBanner::show_goal)
      .method("play_started", &LevelBanner::play_started)
      .method("show_clear", &LevelBanner::show_clear)
      .method("hide", &LevelBanner::hide);
}

namespace {
// Each animal's goal text key and picture, made once.
struct AnimalNames {
  // Both arrays share the order of kAnimals, so one index selects matching entries.
  std::array<std::string, kAnimals.size()> goal_keys;
  std::array<std::string, kAnimals.size()> sprites;
};

// Built on the first call and kept for the rest of the program, which keeps the string views
// handed out by goal_key and animal_sprite valid.
const AnimalNames& animal_names() {
  static const AnimalNames names = [] {
    AnimalNames n;
    for (size_t i = 0; i < kAnimals.size(); ++i) {
      n.goal_keys[i] = "key_goal_" + std::string(kAnimals[i]);
      n.sprites[i] = "animal_" + std::string(kAnimals[i]);
    }
    return n;
  }();
  return names;
}

// Index 0 gives "key_goal_bear" from the goal list and 10 gives "key_goal_dino"; -1 or 11 gives an
// empty view.
std::string_view entry(const std::array<std::string, kAnimals.size()>& list, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return {};
  return list[static_cast<size_t>(index)];
}
}  // namespace

std::string_view LevelBanner::goal_key(int32_t index) { return entry(animal_names().goal_keys, index); }
std::string_view LevelBanner::animal_sprite(int32_t index) { return entry(animal_names().sprites, index); }

void LevelBanner::on_created() {
  if (hf::SceneObject* box = ref_box.get()) box->set_active(false);
}

void LevelBanner::on_frame() {
  // The level controller sets the level up when it first runs, after the HUD: the goal is
  // stated on the first frame it is known.
  if (!goal_stated_) show_goal();
}

void LevelBanner::show_goal() {
  const Scene_Controller* level = Game_Controller::Instance().ref_Scene_Controller.get();
  // Leaves before goal_stated_ is set, so the next frame tries again.
  if (level == nullptr || !level->ref_currentLevelMeta.alive()) return;
  // Set before the key is checked, so a template without a goal text warns once instead of on
  // every frame.
  goal_stated_ = true;
  const int32_t animal = level->selected_enemyIndex;
  const std::string_view key = goal_key(animal);
  if (key.empty()) {
    spdlog::warn("{} (LevelBanner): enemy template {} has no goal text; the goal is not stated", object().path(), animal);
    return;
  }
  if (hf::ui::Text* text = ref_text.get()) show_localised_text(*text, key, std::to_string(level->ref_Total_Enemies));
  if (hf::ui::Image* icon = ref_icon.get()) {
    icon->set_sprite(std::string(animal_sprite(animal)));
    icon->object().set_active(true);
  }
  show(Shown::Goal);
  HF_TRACE("goal_stated", {{"key", key}, {"count", level->ref_Total_Enemies}});
}

void LevelBanner::play_started() {
  // Does nothing when no goal is up, so a late call cannot put a timer on the win message.
  if (shown_ == Shown::Goal) invoke("hide", goal_seconds);
}

void LevelBanner::show_clear() {
  // A hide may still be pending: with 4 seconds set and a win 1 second into play, it would remove
  // this message 3 seconds later.
  cancel_invoke("hide");
  if (hf::ui::Text* text = ref_text.get()) show_localised_text(*text, kClearKey);
  if (hf::ui::Image* icon = ref_icon.get()) icon->object().set_active(false);
  show(Shown::Clear);
}

void LevelBanner::hide() {
  if (hf::SceneObject* box = ref_box.get()) box->set_active(false);
  shown_ = Shown::None;
}

void LevelBanner::show(Shown what) {
  if (hf::SceneObject* box = ref_box.get()) box->set_active(true);
  shown_ = what;
  HF_TRACE("banner_shown", {{"banner", what == Shown::Goal ? "goal" : "clear"}});
}
