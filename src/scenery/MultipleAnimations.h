#pragma once
// The showcase cycle of an animal model: idle, walk, run, attack, three seconds each, then idle
// for two periods before walking again, on game time.

#include <cstdint>

#include "platform/core/engine.h"

class MultipleAnimations : public hf::Component {
 public:
  static constexpr float kStepSeconds = 3.0f;  ///< Time each step of the cycle shows.

  int32_t animation_no = 1;  ///< Position in the cycle. [Limit: 0..4; anything else restarts it]

  /// Shows step `animation_no`, advances it and calls itself again kStepSeconds later.
  void Play_Animation();

  static void reflect(hf::Reflect<MultipleAnimations>& r);

 protected:
  void on_first_run() override;

 private:
  bool warned_no_animation_ = false;
};
