#pragma once
// The level HUD as the parts it drives see it. The HUD (UIController) starts the level
// controller and the fail cut-scene and shows their state, and they in turn call back into it
// (the level time, the whistle of a wave, the won and lost paths); they do so through this
// interface, which the HUD implements, and never through its header.

#include <string_view>

class LevelHud {
 public:
  /// The HUD registered in the hub, or null while there is none.
  static LevelHud* registered();

  /// The level's time budget in seconds, counted down from the start.
  virtual void set_level_time(float seconds) = 0;
  virtual void play_whistle() = 0;
  virtual void GameCompleted() = 0;
  virtual void disableObjectsForGameFail_VIDEO() = 0;
  virtual void fail_level(std::string_view reason) = 0;

 protected:
  ~LevelHud() = default;
};
