#pragma once
// The banner across the top of the view that tells the player what the level is about: the
// goal while the level opens ("Hunt 4 stags", from the level's own data, in the player's
// language, with the animal's picture), and the word that the level is won between the last
// kill and the complete panel, so the quiet seconds before the panel read as victory.

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class LevelBanner : public hf::Component {
 public:
  enum class Shown : int32_t { None = 0, Goal = 1, Clear = 2 };

  // ---- set by the scene
  hf::ObjectRef ref_box;              ///< The banner itself, hidden while nothing shows.
  hf::Ref<hf::ui::Text> ref_text;     ///< Its words.
  hf::Ref<hf::ui::Image> ref_icon;    ///< The hunted animal's picture beside the goal.
  float goal_seconds = 4.0f;          ///< The goal stays this long once play has begun. [Limit: >= 0]

  /// The text key of the word that the level is won.
  static constexpr const char* kClearKey = "key_levelclear";

  /// States the level's goal (done by itself as soon as the level is set up).
  void show_goal();
  /// Play has begun: the goal goes goal_seconds later.
  void play_started();
  /// The last animal is down.
  void show_clear();
  void hide();
  Shown shown() const { return shown_; }

  /// The text key of the goal for enemy template `index` (bear first, as the level data orders
  /// them), or empty for an index no animal has.
  static std::string_view goal_key(int32_t index);
  /// The animal's picture for that index, or empty.
  static std::string_view animal_sprite(int32_t index);

  static void reflect(hf::Reflect<LevelBanner>& r);

 protected:
  void on_created() override;
  void on_frame() override;

 private:
  void show(Shown what);
  bool goal_stated_ = false;
  Shown shown_ = Shown::None;
};

HF_ENUM_NAMES(LevelBanner::Shown, {"none", 0}, {"goal", 1}, {"clear", 2});
