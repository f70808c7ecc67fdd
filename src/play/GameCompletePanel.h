#pragma once
// The level-complete panel: shows the level's results, applies the unlock rule and pays the
// score out as gold. The unlock rule runs every time the panel is shown, and once more on its
// first run (which matters only at level 5 of the newest mission: the first call opens the next
// mission, the second the next level); the gold is paid once, on that first run, which also
// stops time. The first showing's unlocks and the gold are one preference transaction, made
// on that first run.

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class GameCompletePanel : public hf::Component {
 public:
  hf::Ref<hf::ui::Text> ref_reward;          ///< The level's score.
  hf::Ref<hf::ui::Text> ref_used_bullets;    ///< Shots fired.
  hf::Ref<hf::ui::Text> ref_killed_animals;  ///< Enemies of the level.

  /// Writes the results of the level controller registered in the hub.
  void setValues();

  static void reflect(hf::Reflect<GameCompletePanel>& r);

 protected:
  void on_enabled() override;
  void on_first_run() override;

 private:
  bool paid_ = false;  ///< The first run's pay-out is done; later showings unlock on their own.
};
